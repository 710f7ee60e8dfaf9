// Every language's catalogue words what English words, no more and no
// less, with the same {placeholders}, @VERSION@ and HTML tags (links,
// code) in each text.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import test from "node:test";
import {fileURLToPath} from "node:url";

const folder = path.join(path.dirname(fileURLToPath(import.meta.url)), "..", "words");
const read = (file) => JSON.parse(fs.readFileSync(path.join(folder, file), "utf8"));
const english = read("en.json");
const others = fs.readdirSync(folder).filter((f) => f.endsWith(".json") && f !== "en.json");

// Each text by its path: "kinds.program.one".
function texts(words, at = "", found = new Map()) {
	for (const [key, value] of Object.entries(words)) {
		const here = at === "" ? key : `${at}.${key}`;
		if (typeof value === "object")
			texts(value, here, found);
		else
			found.set(here, value);
	}
	return found;
}

const placeholders = (text) => (text.match(/\{\w+\}|@\w+@|<[^>]+>/g) ?? []).sort();

test("there are six catalogues besides English", () => {
	assert.deepEqual(others.sort(),
		["de", "es", "fr", "nl", "pt", "sv"].map((l) => `${l}.json`));
});

const want = texts(english);
for (const file of others) {
	const language = path.basename(file, ".json");
	test(`${file} has English's keys and placeholders`, () => {
		const have = texts(read(file));
		assert.deepEqual([...want.keys()].filter((k) => !have.has(k)), [],
			"keys English has and it lacks");
		assert.deepEqual([...have.keys()].filter((k) => !want.has(k)), [],
			"keys it has and English does not");
		for (const [key, text] of want)
			assert.deepEqual(placeholders(have.get(key)), placeholders(text), key);
		assert.equal(have.get("lang"), language);
		assert.equal(have.get("shell.lang"), language);
	});
}
