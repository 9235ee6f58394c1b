// node make_phrases.mjs PINYIN_PRO_DIR SYLLABLE_LIST_H TEXT.gz > phrases.tsv
//
// The phrases of the Chinese quality benchmark: the runs of Han characters
// of a text, cut at every character that is not one (punctuation, spaces,
// Latin words), 2 to 14 characters long, each once, with their pinyin from
// pinyin-pro (without tones, ü as v, no separators). A phrase with a
// syllable outside the engine's syllable list is dropped. Up to kPerBand
// phrases of each length band are taken, in an order fixed by a hash of the
// phrase, so that the same text always gives the same set.

import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { gunzipSync } from 'node:zlib';

const [pinyinPro, syllableList, textPath] = process.argv.slice(2);
const { pinyin } = createRequire(import.meta.url)(`${pinyinPro}/dist/index.js`);

const kBands = [[2, 3], [4, 6], [7, 10], [11, 14]];
const kPerBand = 375;

const listed = readFileSync(syllableList, 'utf8');
const syllables = new Set([...listed.slice(listed.indexOf('kSyllables')).matchAll(/"([a-z]+)"/g)].map((m) => m[1]));

const text = gunzipSync(readFileSync(textPath)).toString('utf8');
const runs = new Set(text.match(/\p{Script=Han}+/gu) ?? []);

const key = (phrase) => createHash('sha256').update(phrase).digest('hex');
const bands = kBands.map(() => []);
for (const phrase of runs) {
  const length = [...phrase].length;
  const band = kBands.findIndex(([low, high]) => length >= low && length <= high);
  if (band < 0) continue;
  const spelled = pinyin(phrase, { toneType: 'none', type: 'array' }).map((s) => s.replaceAll('ü', 'v'));
  if (spelled.length !== length || !spelled.every((s) => syllables.has(s))) continue;
  bands[band].push({ phrase, keys: spelled.join(''), order: key(phrase) });
}
process.stdout.write('# phrase\tpinyin\n');
for (const band of bands) {
  band.sort((a, b) => (a.order < b.order ? -1 : a.order > b.order ? 1 : 0));
  for (const { phrase, keys } of band.slice(0, kPerBand)) process.stdout.write(`${phrase}\t${keys}\n`);
}
