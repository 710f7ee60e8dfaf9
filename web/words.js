// The page's words, in the page's language: every text it shows comes
// from the catalogue the build put in #words. Nothing else in the page
// holds a word of any language.
"use strict";

const words = (() => {
	const catalogue = JSON.parse(document.querySelector("#words").textContent);
	const plurals = new Intl.PluralRules(catalogue.lang);
	const numbers = new Intl.NumberFormat(catalogue.lang);
	const lists = new Intl.ListFormat(catalogue.lang, {type: "conjunction"});

	// The text at key (a path of names, "kinds.program"), its {names}
	// put in from values, and the plural form chosen by values.n where it
	// has several; numbers are written as they are in the language.
	function say(key, values = {}) {
		let text = key.split(".").reduce((at, name) => at?.[name], catalogue);
		if (typeof text === "object" && text !== null)
			text = text[plurals.select(values.n)] ?? text.other;
		if (typeof text !== "string")
			throw new Error(`no words for ${key}`);
		return text.replace(/\{(\w+)\}/g, (_, name) =>
			typeof values[name] === "number" ? numbers.format(values[name])
				: String(values[name]));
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

	return {lang: catalogue.lang, say, list, capital, size};
})();
