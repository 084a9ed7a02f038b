#!/usr/bin/env node
// Writes the pinyin-initials table of the drop-down's search (PinyinInitials.txt) from the
// character readings of the "pinyin" package of the npm registry (MIT licence; its readings come
// from the Unicode Han database). Run it once by hand when the table is to be rebuilt:
//
//   npm pack pinyin@4.0.0 && tar xzf pinyin-4.0.0.tgz
//   node MakeInitials.js package > PinyinInitials.txt
//
// The table is GBK text: 24 lines joined by CR LF (no line end after the last), one per initial
// letter A to Z without I and V, each the capital letter, a blank, and the double-byte GBK
// characters whose most common reading begins with that letter, separated by single blanks. Every
// character stands on one line only.
'use strict';
const path = require('path');

const lib = require(path.resolve(process.argv[2] || 'package', 'lib/cjs/pinyin.js'));
const pinyin = lib.default || lib;
const letters = 'ABCDEFGHJKLMNOPQRSTUWXYZ';
const lines = new Map([...letters].map((l) => [l, []]));
const decoder = new TextDecoder('gbk', { fatal: true });
// Readings chosen against the dictionary's most common one, because the program's lists name them
// that way: 行 stands in 银行 (bank) in nearly every institution and account name.
const chosen = new Map([['行', 'hang']]);

for (let lead = 0x81; lead <= 0xfe; ++lead) {
  for (let trail = 0x40; trail <= 0xfe; ++trail) {
    if (trail === 0x7f) continue;
    const bytes = Uint8Array.of(lead, trail);
    let ch;
    try {
      ch = decoder.decode(bytes);
    } catch (e) {
      continue;
    }
    if ([...ch].length !== 1) continue;
    const reading = chosen.get(ch) || pinyin(ch, { style: 'normal', heteronym: false })[0][0];
    if (!reading || reading === ch) continue; // no reading known
    const initial = reading[0].toUpperCase();
    if (lines.has(initial)) lines.get(initial).push(bytes);
  }
}

// Letter, blank, characters separated by blanks; CR LF between lines.
const parts = [];
let first = true;
for (const [letter, chars] of lines) {
  if (!first) parts.push(Buffer.from('\r\n'));
  first = false;
  parts.push(Buffer.from(letter));
  for (const bytes of chars) {
    parts.push(Buffer.from(' '));
    parts.push(Buffer.from(bytes));
  }
}
process.stdout.write(Buffer.concat(parts));
const total = [...lines.values()].reduce((n, c) => n + c.length, 0);
process.stderr.write(`${total} characters\n`);
