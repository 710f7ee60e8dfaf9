// Every language's catalogue words what English words, no more and no
// less, with the same {placeholders}, @VERSION@ and HTML tags (links,
// code) in each text.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import test from "node:test";
import {wordsfolder} from "./support/paths.mjs";

const read = (file) => JSON.parse(fs.readFileSync(path.join(wordsfolder, file), "utf8"));
const english = read("en.json");
const others = fs.readdirSync(wordsfolder).filter((f) => f.endsWith(".json") && f !== "en.json");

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

// Each catalogue is written for one country, whose plurals and numbers
// Intl gives: Portugal's "0 bytes", not Brazil's "0 byte". Zero takes the
// plural in all but French.
const LOCALES = {en: "en-GB", fr: "fr-FR", de: "de-DE", nl: "nl-NL", es: "es-ES",
	pt: "pt-PT", sv: "sv-SE"};
for (const [language, locale] of Object.entries(LOCALES)) {
	test(`${language}: plurals and numbers are ${locale}'s`, () => {
		const words = read(`${language}.json`);
		assert.equal(words.locale, locale);
		assert.equal(new Intl.NumberFormat(words.locale).resolvedOptions().locale, locale);
		assert.equal(new Intl.PluralRules(words.locale).select(0),
			language === "fr" ? "one" : "other");
	});
}

// The quotation marks each language prints: no straight ones, and none of
// another language's, in the texts (tags and their attributes aside).
const QUOTES = {en: "'", fr: "«»’", de: "„“", nl: "‘’", es: "«»", pt: "«»", sv: "”"};
for (const file of ["en.json", ...others]) {
	const language = path.basename(file, ".json");
	test(`${file} quotes as ${language} does`, () => {
		for (const [key, text] of texts(read(file))) {
			const marks = text.replace(/<[^>]*>/g, "").match(/["'«»„“”‘’‹›]/g) ?? [];
			assert.deepEqual(marks.filter((m) => !QUOTES[language].includes(m)), [], key);
		}
	});
}

// French: a no-break space inside « » and before : ; ? !, and no word that
// elides (de, le, que...) before a name, which may begin with a vowel: "le
// caractère É de ÉCOLE" is a mistake whatever the name.
const NUMBERS = new Set(["{n}", "{v}", "{done}", "{renamed}", "{of}", "{code}", "{size}", "{count}"]);
test("fr.json spaces and elides as French does", () => {
	for (const [key, text] of texts(read("fr.json"))) {
		const plain = text.replace(/<code>.*?<\/code>|<[^>]*>/g, "");
		assert.doesNotMatch(plain, /[^\u00a0\u202f][:;?!»]|«[^\u00a0\u202f]/, key);
		const elided = [...text.matchAll(
			/(?<![\p{L}’])(de|le|la|que|ne|se|ce|jusque|lorsque|puisque) (\{\w+\})/giu)]
			.filter((m) => !NUMBERS.has(m[2]));
		assert.deepEqual(elided.map((m) => m[0]), [], key);
	}
});

// What the program prints is in English: each disclosure of it says so in
// the page's language.
for (const file of others) {
	const language = path.basename(file, ".json");
	test(`${file} says where the program's own words are English`, () => {
		const {shell, locale} = read(file);
		const english = new Intl.DisplayNames([locale], {type: "language"}).of("en");
		for (const key of ["help", "printed"])
			assert.match(shell[key], new RegExp(english, "i"), key);
	});
}
