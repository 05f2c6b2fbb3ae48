// Writes what node's WHATWG GB18030 decoder makes of every two-byte code,
// of samples of the four-byte codes and of invalid sequences, one
// "hex-bytes code-point" line each (-1 where it refuses), for the decoder's
// test to compare with.
'use strict';
const fs = require('fs');

const decoder = new TextDecoder('gb18030', { fatal: true });
const lines = [];
function add(bytes) {
  let point = -1;
  try {
    const points = Array.from(decoder.decode(Uint8Array.from(bytes)), (c) => c.codePointAt(0));
    if (points.length === 1) point = points[0];
  } catch (error) {
    point = -1;
  }
  lines.push(Buffer.from(bytes).toString('hex') + ' ' + point);
}
function fourByte(pointer) {
  return [0x81 + Math.floor(pointer / 12600), 0x30 + (Math.floor(pointer / 1260) % 10),
          0x81 + (Math.floor(pointer / 10) % 126), 0x30 + (pointer % 10)];
}

for (let lead = 0x81; lead <= 0xfe; ++lead)
  for (let trail = 0x40; trail <= 0xfe; ++trail)
    if (trail !== 0x7f) add([lead, trail]);
// Every third pointer of the Basic Multilingual Plane, its last one, and the
// pointers around the ones that are special.
for (let pointer = 0; pointer < 39420; pointer += 3) add(fourByte(pointer));
for (const pointer of [39419, 39420, 7456, 7457, 7458, 100000, 188999, 189000, 189001, 500000,
                       189000 + 0xfffff, 189000 + 0xfffff + 1, 1237575, 1237576])
  add(fourByte(pointer));
for (let pointer = 189000; pointer < 189000 + 0x100000; pointer += 4099) add(fourByte(pointer));
for (const bytes of [[0x41], [0x80], [0xff], [0x81, 0x7f], [0x81, 0xff], [0x81, 0x20], [0x81, 0x30, 0x20, 0x30],
                     [0x81, 0x30, 0x81, 0x20], [0xfe, 0x39, 0xfe, 0x39]])
  add(bytes);
fs.writeFileSync(process.argv[2], lines.join('\n') + '\n');
