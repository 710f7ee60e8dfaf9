// Writes the words of the languages besides English as the page carries
// them: one JSON object of every catalogue by its language, the release's
// version put in, compressed (deflate) and in base64, which the page
// unpacks with DecompressionStream when a language other than English is
// asked for. Compressed, they take a third of the room they would plain,
// which keeps the page under 200 KB.
//   node pack.mjs VERSION OUT words/fr.json words/de.json ...
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";

const [version, out, ...files] = process.argv.slice(2);
const words = {};
for (const file of files)
	words[path.basename(file, ".json")] =
		JSON.parse(fs.readFileSync(file, "utf8").replaceAll("@VERSION@", version));
const packed = zlib.deflateSync(JSON.stringify(words), {level: 9, memLevel: 9});
fs.writeFileSync(out, packed.toString("base64"));
