// The page's words, in the student's language: every text it shows comes
// from a catalogue the build put in, English as it is (#words) and the
// others packed small (#languages), unpacked the first time one is asked
// for. Nothing else in the page holds a word of any language. The page
// opens in the first of the browser's languages that it has (or the one
// the student chose here before), and the menu at the top switches at
// once: the shell is reworded here, and the other scripts are told so
// that they reword what they said.
import {unpack} from "./unpack.js";

const $ = (selector, root = document) => root.querySelector(selector);
const english = JSON.parse($("#words").textContent);
english.shell = shelltexts();
const menu = $("#language");
const HAVE = [...menu.options].map((option) => option.value);
const KEY = "zirada-language";

// The English shell texts as the build put them in the page, where the
// script's copy of the words leaves them out.
function shelltexts() {
	const texts = {lang: "en", title: document.title};
	for (const root of [document, $("#row").content]) {
		for (const element of root.querySelectorAll("[data-w]"))
			texts[element.dataset.w] = element.innerHTML;
		for (const element of root.querySelectorAll("[data-w-label]"))
			texts[element.dataset.wLabel] = element.getAttribute("aria-label");
	}
	return texts;
}

let catalogues = null;
let current, plurals, numbers, lists, found, numbered;
const listeners = [];

// Plurals, numbers and lists as the country the catalogue is written
// for has them: Portugal's "0 bytes" and "1500", not Brazil's "0 byte"
// and "1.500".
function set(catalogue) {
	current = catalogue;
	found = new Map();
	numbered = new Map();
	plurals = new Intl.PluralRules(catalogue.locale);
	numbers = new Intl.NumberFormat(catalogue.locale);
	lists = new Intl.ListFormat(catalogue.locale, {type: "conjunction"});
}
set(english);

// The catalogues besides English.
async function others() {
	return {en: english, ...await unpack("#languages").json()};
}

// The text at key (a path of names, "kinds.program"), its {names} put
// in from values, numbers written as they are in the language, and the
// plural form chosen by values.n where it has several.
// Each key is looked up once in each language: a class's batch says
// some of them thousands of times.
function say(key, values = {}) {
	let text = found.get(key);
	if (text === undefined) {
		text = key.split(".").reduce((at, name) => at?.[name], current);
		found.set(key, text);
	}
	if (typeof text === "object" && text !== null)
		text = text[typeof values.n === "number" ? number(values.n).plural
			: plurals.select(values.n)] ?? text.other;
	if (typeof text !== "string")
		throw new Error(`no words for ${key}`);
	if (!text.includes("{"))
		return text;
	return text.replace(/\{(\w+)\}/g, (_, name) =>
		typeof values[name] === "number" ? number(values[name]).written
			: String(values[name]));
}

// How the language writes n, and its plural form, found once for each
// number: a class's batch says the same sizes thousands of times.
function number(n) {
	let known = numbered.get(n);
	if (known === undefined) {
		known = {written: numbers.format(n), plural: plurals.select(n)};
		numbered.set(n, known);
	}
	return known;
}

// "A, B and C", as the language joins them.
function list(texts) {
	return lists.format(texts);
}

function capital(text) {
	return text.charAt(0).toUpperCase() + text.slice(1);
}

function size(n) {
	return say("bytes", {n});
}

// The shell's own texts, in the page and in the row each new file
// gets, as the build put them in for English.
function reword(root) {
	for (const element of root.querySelectorAll("[data-w]"))
		element.innerHTML = current.shell[element.dataset.w];
	for (const element of root.querySelectorAll("[data-w-label]"))
		element.setAttribute("aria-label", current.shell[element.dataset.wLabel]);
}

function remember(lang) {
	// A page opened from disk may have no storage, or refuse it.
	try {
		localStorage.setItem(KEY, lang);
	} catch {
		// Then the browser's languages choose again next time.
	}
}

function remembered() {
	try {
		return localStorage.getItem(KEY);
	} catch {
		return null;
	}
}

// The first of the browser's languages that the page has: "fr-BE"
// gives French.
function preferred() {
	const asked = [remembered(), ...(navigator.languages ?? [navigator.language])];
	for (const tag of asked) {
		const lang = String(tag ?? "").toLowerCase().split("-")[0];
		if (HAVE.includes(lang))
			return lang;
	}
	return "en";
}

async function use(lang) {
	if (lang !== "en")
		catalogues ??= await others();
	set(lang === "en" ? english : catalogues[lang]);
	document.documentElement.lang = lang;
	document.title = current.shell.title;
	menu.value = lang;
	reword(document);
	reword($("#row").content);
	for (const listener of listeners)
		await listener();
	// Said once all is reworded, for tests.
	document.documentElement.dataset.worded = lang;
}

// Opens in the student's language and offers the others.
async function start() {
	menu.addEventListener("change", () => {
		remember(menu.value);
		use(menu.value);
	});
	$(".language").hidden = false;
	const lang = preferred();
	if (lang !== "en")
		await use(lang);
	document.documentElement.dataset.worded = current.lang;
}

export const words = {
	say,
	list,
	capital,
	size,
	start,
	get lang() {
		return current.lang;
	},
	// Calls listener, which may be async, whenever the language changes.
	onchange: (listener) => listeners.push(listener),
};
