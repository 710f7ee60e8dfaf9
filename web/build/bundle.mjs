// Joins the page's scripts, ES modules, into the one script the page holds
// inline, since a page that fetches nothing cannot load modules from
// files: each module in turn after those it imports, depth first in the
// order of its imports (their order is the load order, written nowhere
// else), its body in a function of its own, whose one export is the name
// the module gives it and the name others import it by. The page's own
// scripts use only this much of modules, so the join does no more:
//   import {name} from "./name.js";   one name, the module's own
//   export const name = ...;  export function name(...)   one, last
//   node bundle.mjs page/page.js OUT
import fs from "node:fs";
import path from "node:path";

const [entry, out] = process.argv.slice(2);
if (!out) {
	console.error("usage: node web/build/bundle.mjs ENTRY.js OUT");
	process.exit(2);
}

function fail(file, why) {
	console.error(`web/build/bundle.mjs: ${path.basename(file)}: ${why}`);
	process.exit(1);
}

const IMPORT = /^import \{(\w+)\} from "\.\/(\w+)\.js";$/;
const EXPORT = /^export (const|function|async function) (\w+)\b/;

// A module: what it imports, the name it exports (none for the entry) and
// its lines without the imports, the export a plain declaration.
function read(file) {
	const imports = [];
	let name = null;
	const lines = [];
	for (const line of fs.readFileSync(file, "utf8").split("\n")) {
		const imported = IMPORT.exec(line);
		const exported = EXPORT.exec(line);
		if (imported) {
			if (imported[1] !== imported[2])
				fail(file, `${line}: a module is imported by its own name alone`);
			imports.push(imported[2]);
		} else if (exported) {
			if (name !== null)
				fail(file, "more than one export");
			name = exported[2];
			if (name !== path.basename(file, ".js"))
				fail(file, `exports ${name}, not its own name`);
			lines.push(line.slice("export ".length));
		} else if (/^(import|export)\b/.test(line)) {
			fail(file, `${line}: not an import or export the join knows`);
		} else {
			lines.push(line);
		}
	}
	return {imports, name, lines};
}

const folder = path.dirname(entry);
const order = [];
const seen = new Set();
function visit(name, from) {
	if (seen.has(name))
		return;
	seen.add(name);
	const file = path.join(folder, `${name}.js`);
	if (!fs.existsSync(file))
		fail(from, `imports ${name}, which is not there`);
	const module_ = read(file);
	for (const imported of module_.imports)
		visit(imported, file);
	order.push({file, ...module_});
}
visit(path.basename(entry, ".js"), entry);

const parts = ["\"use strict\";\n"];
for (const {file, name, lines} of order) {
	const body = lines.join("\n").replace(/\n+$/, "");
	if (name === null && file !== entry)
		fail(file, "exports nothing");
	parts.push(name === null ? `(() => {\n${body}\n})();\n`
		: `const ${name} = (() => {\n${body}\nreturn ${name};\n})();\n`);
}
fs.writeFileSync(out, parts.join("\n"));
