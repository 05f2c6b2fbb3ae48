// Writes the GB18030 tables, as the WHATWG decoder of this node (its ICU)
// decodes them, into the C++ source named on the command line: every
// two-byte code, and the four-byte codes of the Basic Multilingual Plane as
// ranges of consecutive code points.
'use strict';
const fs = require('fs');

let decoder;
try {
  decoder = new TextDecoder('gb18030', { fatal: true });
} catch (error) {
  console.error('generate_gb18030: this node has no GB18030 decoder (it needs full ICU): ' + error.message);
  process.exit(1);
}

function decode(bytes) {
  try {
    const text = decoder.decode(Uint8Array.from(bytes));
    const points = Array.from(text, (c) => c.codePointAt(0));
    return points.length === 1 ? points[0] : -1;
  } catch (error) {
    return -1;
  }
}

const twoByte = [];
let unmapped = 0;
for (let lead = 0x81; lead <= 0xfe; ++lead) {
  for (let trail = 0x40; trail <= 0xfe; ++trail) {
    if (trail === 0x7f) continue;
    const point = decode([lead, trail]);
    if (point < 0 || point > 0xffff) ++unmapped;
    twoByte.push(point < 0 || point > 0xffff ? 0 : point);
  }
}
if (twoByte.length !== 23940) throw new Error('two-byte table of the wrong size');

// Pointer p of a four-byte code b1 b2 b3 b4: ((b1-0x81)*10 + b2-0x30)*126*10 + (b3-0x81)*10 + b4-0x30.
const ranges = [];
let last = null;
for (let pointer = 0; pointer < 39420; ++pointer) {
  const b4 = 0x30 + (pointer % 10);
  const b3 = 0x81 + (Math.floor(pointer / 10) % 126);
  const b2 = 0x30 + (Math.floor(pointer / 1260) % 10);
  const b1 = 0x81 + Math.floor(pointer / 12600);
  const point = decode([b1, b2, b3, b4]);
  if (point < 0 || point > 0xffff) {
    last = null;
    ranges.push([pointer, -1]);
    continue;
  }
  if (last !== null && point === last[1] + (pointer - last[0])) continue;
  last = [pointer, point];
  ranges.push(last);
}
// Runs of unmapped pointers collapse into one.
const merged = ranges.filter((range, i) => !(range[1] < 0 && i > 0 && ranges[i - 1][1] < 0));

const single = decode([0x80]);
const lines = [
  '// Generated at build time by generate_gb18030.js from node\'s WHATWG GB18030 decoder; do not edit.',
  '#include "Gb18030Tables.h"',
  '',
  'namespace pricelist::gb18030 {',
  '',
  `const long kByte80 = ${single};`,
  '',
  '// 0 where the code has no character.',
  'const std::uint16_t kTwoByte[kTwoByteCount] = {',
];
for (let i = 0; i < twoByte.length; i += 16) lines.push('    ' + twoByte.slice(i, i + 16).join(', ') + ',');
lines.push('};', '');
lines.push(`const FourByteRange kFourByteRanges[] = {`);
for (const [pointer, point] of merged) lines.push(`    {${pointer}, ${point}},`);
lines.push('};', `const std::size_t kFourByteRangeCount = ${merged.length};`, '', '} // namespace pricelist::gb18030', '');
fs.writeFileSync(process.argv[2], lines.join('\n'));
console.log(`generate_gb18030: ${23940 - unmapped} two-byte codes, ${merged.length} four-byte ranges`);
