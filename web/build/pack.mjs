// Writes what the page carries packed, compressed (deflate, in zlib's
// format) and in base64, which the page unpacks with DecompressionStream or,
// in a browser without it, with inflate.js: the program's WebAssembly, and
// the words of the languages besides English, as one JSON object of every
// catalogue by its language, the release's version put in. Packed, they take
// far less room than they would in base64 alone, the catalogues most of all,
// and the page is that much smaller to send.
//   node pack.mjs VERSION OUT zirada.wasm
//   node pack.mjs VERSION OUT page/words/fr.json page/words/de.json ...
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";

const [version, out, ...files] = process.argv.slice(2);
const words = {};
for (const file of files)
	if (file.endsWith(".json"))
		words[path.basename(file, ".json")] =
			JSON.parse(fs.readFileSync(file, "utf8").replaceAll("@VERSION@", version));
const plain = files[0].endsWith(".wasm") ? fs.readFileSync(files[0])
	: JSON.stringify(words);
const packed = zlib.deflateSync(plain, {level: 9, memLevel: 9});
fs.writeFileSync(out, packed.toString("base64"));
