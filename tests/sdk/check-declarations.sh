#!/usr/bin/env bash
# The page library's declarations: tsc --strict accepts page code written
# against them, and they name exactly the functions till.js exports.
set -euo pipefail
source_dir="$1"
tsc="$2"
"$tsc" --noEmit --strict --target es2020 --module es2020 --moduleResolution node --lib es2020,dom \
  "$source_dir/sdk/till.d.ts" "$source_dir/tests/sdk/usage.ts"
node --input-type=module - "$source_dir" <<'JS'
import { readFileSync } from 'node:fs';
const dir = process.argv[2];
globalThis.window = globalThis;
const library = await import(dir + '/sdk/till.js');
const declarations = readFileSync(dir + '/sdk/till.d.ts', 'utf8');
const declared = new Set([...declarations.matchAll(/export declare (?:function|const|class) (\w+)/g)].map((m) => m[1]));
const tillBlock = declarations.slice(declarations.indexOf('export interface Till {'));
const tillMembers = new Set([...tillBlock.slice(0, tillBlock.indexOf('\n}')).matchAll(/^  (\w+): /gm)].map((m) => m[1]));
const exported = Object.keys(library).filter((name) => name !== 'default');
const problems = [
  ...exported.filter((name) => !declared.has(name)).map((name) => 'exported, not declared: ' + name),
  ...[...declared].filter((name) => !exported.includes(name)).map((name) => 'declared, not exported: ' + name),
  ...Object.keys(library.till).filter((name) => !tillMembers.has(name)).map((name) => 'till.' + name + ' not in Till'),
  ...[...tillMembers].filter((name) => !(name in library.till)).map((name) => 'Till.' + name + ' not in till'),
];
if (problems.length) { console.error(problems.join('\n')); process.exit(1); }
JS
