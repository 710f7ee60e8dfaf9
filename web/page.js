// The page around the program: the files chosen or dropped become rows
// of the list, Rename renames them all, Download all gives them in one
// ZIP, and the one status line says what happened. Started last, once the
// other scripts have defined the words, the program, the rows and the
// downloads.
"use strict";

(() => {
	const {say} = words;
	const $ = (selector, root = document) => root.querySelector(selector);
	const status = $("#status");
	const list = $("#rows");
	const chooser = $("#files");
	const all = $("#all");
	const clear = $("#clear");
	const clearing = $("#clearing");

	// The rows, in the list's order.
	let chosen = [];

	// The one live region: what was chosen, what a Rename did, or nothing
	// once a name changes what it said. It keeps how to say it, to say it
	// again in another language.
	let spoken = 0;
	let said = () => "";

	function announce(text) {
		spoken++;
		status.removeAttribute("aria-busy");
		said = typeof text === "function" ? text : () => text;
		restate();
	}

	function restate() {
		const text = said();
		if (status.textContent !== text)
			status.textContent = text;
	}

	// Work on many files stops now and then, so that the page stays
	// responsive and the status line counts how far it got; a screen
	// reader hears only the outcome, once the line is no longer busy.
	// Work that takes less than a moment is not counted at all.
	let breathed = 0;

	async function progress(key, done, n) {
		if (done === 1)
			breathed = performance.now();
		if (performance.now() - breathed < 50)
			return;
		status.setAttribute("aria-busy", "true");
		status.textContent = say(key, {done, n});
		await new Promise((resolve) => setTimeout(resolve, 0));
		breathed = performance.now();
	}

	// "3 files: 2 programs, 1 is not a calculator file."
	function chosensummary(added) {
		const kinds = new Map();
		const apart = {damaged: 0, foreign: 0, elsewhere: 0, unreadable: 0};
		for (const row of added) {
			if (row.state in apart)
				apart[row.state]++;
			if (row.found?.family === "variable")
				kinds.set(row.found.kind, (kinds.get(row.found.kind) ?? 0) + 1);
		}
		const parts = [...kinds].map(([kind, n]) => n === 1
			? say(`kinds.${kind}`, {n})
			: say("counted", {n, kinds: say(`kinds.${kind}`, {n})}));
		for (const [state, n] of Object.entries(apart))
			if (n > 0)
				parts.push(say(`apart.${state}`, {n}));
		return say("chosen", {n: added.length, what: parts.join(say("and"))});
	}

	// Rows that would give the calculator two variables of the same name,
	// where one would replace the other: each says so, with the others.
	// Programs and protected programs, real and complex numbers and lists
	// are one kind there, as their rule says.
	function clashes() {
		const named = new Map();
		for (const row of chosen) {
			const advice = row.renamable ? row.advice : null;
			if (advice === null || advice.field.every((b) => b === 0))
				continue;
			const {rule, type} = row.found;
			const key = `${rule === "any" ? type : rule} ${advice.field.join()}`;
			named.set(key, [...named.get(key) ?? [], row]);
		}
		const clashing = new Set();
		for (const same of named.values()) {
			const [first] = same;
			const kind = first.found.rule === "any" ? first.found.kind
				: first.found.rule;
			const values = {n: same.length, name: first.advice.shown,
				kinds: say(`kinds.${kind}`, {n: same.length})};
			const text = same.length < 2 ? ""
				: same.length > 3 ? say("clashmany", values)
					: say("clash", {...values,
						files: words.list(same.map((row) => row.file.name))});
			for (const row of same) {
				rows.showclash(row, text);
				if (text !== "")
					clashing.add(row);
			}
		}
		for (const row of chosen)
			if (!row.renamable || row.advice === null)
				rows.showclash(row, "");
		return clashing;
	}

	// The list's buttons, as the rows now are.
	function buttons() {
		const renamed = chosen.filter((row) => row.download !== null).length;
		all.hidden = renamed < 2;
		all.textContent = say("downloadall", {n: renamed});
		clear.hidden = chosen.length === 0;
	}

	function changed() {
		clashes();
		buttons();
	}

	const on = {
		edited: () => {
			announce("");
			changed();
		},
		enter: () => renameall(),
		anyway: (row, outcome) => {
			buttons();
			announce(() => outcome === "renamed"
				? say("renamedanyway", {file: row.file.name})
				: say("notrenamedanyway", {file: row.file.name}));
		},
		split,
	};

	// Adds a row for each {file, key} not already in the list, after the
	// element given or at the end, and says what was added.
	async function add(files, where = {}) {
		const keys = new Set(chosen.map((row) => row.key));
		const added = [];
		for (const {file, key} of files) {
			if (keys.has(key))
				continue;
			keys.add(key);
			const row = rows.add(file, key, list, on, where);
			if (where.after)
				where = {...where, after: row.element};
			added.push(row);
		}
		const of = new Map([...chosen, ...added].map((row) => [row.element, row]));
		chosen = Array.from(list.children, (element) => of.get(element));
		const before = ++spoken;
		let done = 0;
		await Promise.all(added.map((row) => row.loaded.then(() =>
			spoken === before && progress("reading", ++done, added.length))));
		changed();
		if (spoken !== before)
			return;
		const again = files.length - added.length;
		if (added.length === 0)
			announce(() => say("allalready", {n: again}));
		else
			announce(() => chosensummary(added) +
				(again > 0 ? say("already", {n: again}) : ""));
	}

	// A file chosen again, unchanged, is the same row.
	function choose(files) {
		add(Array.from(files, (file) => ({file,
			key: `${file.name}\u0000${file.size}\u0000${file.lastModified}`})));
	}

	async function split(row) {
		const made = await rows.parts(row);
		if (made.reason) {
			announce(() => say(`notsplit.${made.reason}`, {file: row.file.name}));
			return;
		}
		$(".split", row.element).hidden = true;
		await add(made.parts, {after: row.element, from: row.file.name});
		announce(() => say("splitinto", {n: made.parts.length}));
	}

	async function renameall() {
		if (chosen.length === 0) {
			announce(() => say("choosefirst"));
			chooser.focus();
			return;
		}
		++spoken;
		const counts = {renamed: 0, held: 0, failed: 0};
		const skipped = {fixed: 0, backup: 0, damaged: 0, foreign: 0,
			elsewhere: 0, unreadable: 0};
		const these = chosen;
		for (const [i, row] of these.entries()) {
			const outcome = await rows.rename(row, false);
			if (outcome in counts)
				counts[outcome]++;
			else
				skipped[outcome]++;
			await progress("renaming", i + 1, these.length);
		}
		const clashing = [...clashes()].filter((row) => row.download !== null);
		buttons();
		const of = counts.renamed + counts.held + counts.failed;
		announce(() => {
			let text = say("renamed", {renamed: counts.renamed, of});
			for (const part of ["held", "failed"])
				if (counts[part] > 0)
					text += say(part, {n: counts[part]});
			if (clashing.length > 0)
				text += say("clashes", {n: clashing.length});
			text += say("end");
			for (const [state, n] of Object.entries(skipped))
				if (n > 0)
					text += say(`skipped.${state}`, {n});
			return text;
		});
	}

	async function downloadall() {
		const renamed = chosen.filter((row) => row.download !== null);
		++spoken;
		const zipped = await downloads.zip(renamed, (done, n) =>
			progress("zipping", done, n));
		if (zipped.failed) {
			announce(() => say(`notzipped.${zipped.failed}`, {name: zipped.name}));
			return;
		}
		const name = say("zipname");
		downloads.save(zipped.blob, name);
		downloads.saved(renamed);
		announce(() => say("zipped", {name, n: renamed.length}));
	}

	// Empties the list, asking first where renamed files would be lost.
	function clearlist() {
		const unsaved = chosen.filter(downloads.unsaved).length;
		if (unsaved === 0) {
			empty();
			return;
		}
		$("#clearingsaid").textContent = say("clearask", {n: unsaved});
		dialogs.open(clearing);
	}

	function empty() {
		for (const row of chosen)
			downloads.hide(row);
		list.replaceChildren();
		chosen = [];
		chooser.value = "";
		buttons();
		announce(() => say("cleared"));
		chooser.focus();
	}

	clearing.addEventListener("close", () => {
		if (clearing.returnValue === "clear")
			empty();
		else
			clear.focus();
	});

	// Opened from a file, as the offline copy in every package is, the
	// packages' links would lead into the folder it lies in: they lead to
	// the download site the program's help text names instead.
	function offline(help) {
		const site = help.match(/([a-z0-9-]+(?:\.[a-z0-9-]+)+)\/lib\//i)?.[1];
		if (location.protocol !== "file:" || !site)
			return;
		for (const link of document.querySelectorAll("a[href^='lib/']"))
			link.href = `https://${site}/${link.getAttribute("href")}`;
	}

	// Emptied once read, so that choosing the same file again is heard.
	chooser.addEventListener("change", () => {
		choose(chooser.files);
		chooser.value = "";
	});
	$("#rename").addEventListener("click", renameall);
	all.addEventListener("click", downloadall);
	clear.addEventListener("click", clearlist);

	document.addEventListener("dragover", (event) => {
		event.preventDefault();
		document.body.classList.add("dropping");
	});
	document.addEventListener("dragleave", (event) => {
		if (event.relatedTarget === null)
			document.body.classList.remove("dropping");
	});
	document.addEventListener("drop", (event) => {
		event.preventDefault();
		document.body.classList.remove("dropping");
		if (event.dataTransfer.files.length > 0)
			choose(event.dataTransfer.files);
	});

	// A first run, with no arguments, shows that the program works here and
	// gives its help text.
	// In another language, every row, the list's buttons and the status
	// line say again what they said.
	words.onchange(async () => {
		const these = chosen;
		for (const row of these)
			if (chosen === these)
				await rows.reword(row);
		changed();
		restate();
	});
	announce(() => say("starting"));
	words.start();
	program.run([], {}).then(
		(ran) => {
			$("#help").textContent = ran.text;
			offline(ran.text);
			announce(() => say("ready"));
			document.documentElement.dataset.ready = "yes";
			performance.mark("ready");
		},
		(error) => {
			announce(() => say("nobrowser", {reason: error.message}));
			document.documentElement.dataset.ready = "no";
		});
})();
