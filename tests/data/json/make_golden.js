// Builds golden_input.json (a text full of the reader's hard cases) and
// golden_expected.json (what JSON.parse then JSON.stringify(value, null, 2)
// make of it). Run with: node make_golden.js
'use strict';
const fs = require('fs');

let seed = 12345;
function random() {
  seed = (seed * 1103515245 + 12345) % 2147483648;
  return seed / 2147483648;
}
function randomDouble() {
  const buf = new DataView(new ArrayBuffer(8));
  for (let i = 0; i < 8; i++) buf.setUint8(i, Math.floor(random() * 256));
  return buf.getFloat64(0);
}

const numbers = [];
for (let i = 0; i < 400; i++) {
  const v = randomDouble();
  if (!Number.isFinite(v)) continue;
  numbers.push(String(v));
  numbers.push(v.toExponential(Math.floor(random() * 20)));
}
for (let i = 0; i < 300; i++) {
  const e = Math.floor(random() * 60) - 30;
  const v = (random() - 0.5) * Math.pow(10, e);
  numbers.push(String(v));
  numbers.push(v.toPrecision(1 + Math.floor(random() * 21)));
}
for (let i = 0; i < 200; i++) {
  numbers.push(String(Math.floor((random() - 0.5) * Math.pow(10, Math.floor(random() * 25)))));
}
numbers.push('0', '-0', '0.0', '-0.0', '0e5', '1e400', '-1e400', '1e-400', '-1e-400', '5e-324',
  '2e-324', '3e-324', '1.7976931348623157e308', '1.7976931348623159e308', '1e21', '1e20',
  '123456789012345678901', '1180591620717411303424', '9007199254740993', '0.000001',
  '0.0000001', '1.5e-7', '1E2', '1e+2', '1e-2', '100e-2', '0.1', '0.2', '0.30000000000000004',
  '4.35', '2.5e-5', '1234.5678e10', '12345678901234567890e-30', '0.00000000000000000000001e23',
  '4294967295', '4294967296', '-4294967295', '2.2250738585072014e-308', '2.225073858507201e-308');

const strings = [
  '"plain"', '""', '"\\"\\\\\\/\\b\\f\\n\\r\\t"', '"\\u0000\\u0001\\u001f\\u007f\\u0080"',
  '"\\u00e9\\u20AC\\u2028\\u2029"', '"\\ud83d\\ude00"', '"\\uD83D\\uDE00x"', '"\\ud800"',
  '"\\udc00"', '"a\\ud800b"', '"\\ud800\\ud800"', '"\\udc00\\ud800"', '"\\ud800\\u0041"',
  '"\\ude00\\ud83d"', '"\\uDBFF\\uDFFF"', '"é€😀 / < > & \'"', '"\u2028\u2029"', '"\u007f"',
];
const rawStrings = [
  [0x22, 0x61, 0xff, 0x62, 0x22],
  [0x22, 0xc3, 0x22],
  [0x22, 0xe2, 0x82, 0x22],
  [0x22, 0xe2, 0x82, 0x41, 0x22],
  [0x22, 0xed, 0xa0, 0x80, 0x22],
  [0x22, 0xf0, 0x9f, 0x98, 0x22],
  [0x22, 0xf0, 0x8f, 0xbf, 0xbf, 0x22],
  [0x22, 0xf4, 0x90, 0x80, 0x80, 0x22],
  [0x22, 0xc0, 0xaf, 0xe0, 0x80, 0xaf, 0x22],
  [0x22, 0x80, 0x81, 0xbf, 0xfe, 0xf5, 0x22],
  [0x22, 0xf1, 0x80, 0x80, 0xe1, 0x80, 0xc2, 0x22],
  [0x22, 0xef, 0xbf, 0xbd, 0xef, 0xbb, 0xbf, 0x22],
];

const objects = [
  '{"b":1,"a":2,"1":3,"0":4,"10":5,"2":6}',
  '{"x":1,"4294967294":2,"4294967295":3,"01":4,"-1":5,"1.0":6,"9":7," 1":8}',
  '{"a":1,"b":2,"a":3}',
  '{"a":1,"2":2,"a":3,"2":4,"b":{"c":1,"c":[1,2]}}',
  '{"__proto__":1,"constructor":2}',
  '{"":"empty name","\\u0061":"escaped name"}',
  '{}', '[]', '[[]]', '[{}]', '{"a":{}}', '{"a":[]}',
  ' \t\r\n[ 1 , 2 ]\n',
  '[true,false,null]',
];
let deep = '';
for (let i = 0; i < 100; i++) deep += i % 2 ? '{"d":' : '[';
deep += '0';
for (let i = 99; i >= 0; i--) deep += i % 2 ? '}' : ']';
objects.push(deep);

const parts = [Buffer.from('\xef\xbb\xbf', 'latin1'), Buffer.from('{"numbers":[' + numbers.join(',') + '],"strings":[' + strings.join(',') + ',')];
rawStrings.forEach((bytes, i) => {
  if (i) parts.push(Buffer.from(','));
  parts.push(Buffer.from(bytes));
});
parts.push(Buffer.from('],"values":[' + objects.join(',') + ']}'));
const input = Buffer.concat(parts);
fs.writeFileSync('golden_input.json', input);
const text = new TextDecoder('utf-8').decode(input);
fs.writeFileSync('golden_expected.json', JSON.stringify(JSON.parse(text), null, 2));
