// Times a JavaScript engine on a document text: decode the bytes, JSON.parse,
// JSON.stringify(value, null, 2) plus a line feed, write the file.
// Usage: node bench/json_node_time.js input.json [output.json]
// Make the input with: CALEPA_JSON_BENCH_DUMP=/tmp/sample.json build/bench/json_bench
'use strict';
const fs = require('fs');

const input = process.argv[2];
const output = process.argv[3] || '/tmp/json_node_out.json';
const c0 = process.cpuUsage();
const t0 = process.hrtime.bigint();
const bytes = fs.readFileSync(input);
const t1 = process.hrtime.bigint();
const text = new TextDecoder('utf-8').decode(bytes);
const t2 = process.hrtime.bigint();
const value = JSON.parse(text);
const t3 = process.hrtime.bigint();
const written = JSON.stringify(value, null, 2) + '\n';
const t4 = process.hrtime.bigint();
fs.writeFileSync(output, written);
const t5 = process.hrtime.bigint();
const cpu = process.cpuUsage(c0);
const ms = (a, b) => (Number(b - a) / 1e6).toFixed(1);
console.log(`read ${ms(t0, t1)} ms, decode ${ms(t1, t2)} ms, parse ${ms(t2, t3)} ms, ` +
            `stringify ${ms(t3, t4)} ms, write ${ms(t4, t5)} ms, total ${ms(t0, t5)} ms ` +
            `(CPU ${((cpu.user + cpu.system) / 1000).toFixed(1)} ms), ` +
            `peak RSS ${(process.resourceUsage().maxRSS / 1024).toFixed(0)} MB, ` +
            `${(bytes.length / 1e6).toFixed(1)} MB`);
