// The reference of the load-and-save benchmark: what a JavaScript program does
// to read a document file and write it back.
//   node bench/node_roundtrip.js IN OUT
'use strict';
const fs = require('fs');

const [input, output] = process.argv.slice(2);
if (!input || !output) {
  console.error('usage: node bench/node_roundtrip.js IN OUT');
  process.exit(2);
}
const document = JSON.parse(fs.readFileSync(input, 'utf8'));
fs.writeFileSync(output, JSON.stringify(document, null, 2) + '\n');
