// The page around the program: the files chosen or dropped become rows
// of the list, Rename renames them all, and the one status line says
// what happened. Started last, once the other scripts have defined the
// words, the program, the rows and the downloads.
"use strict";

(() => {
	const {say} = words;
	const $ = (selector, root = document) => root.querySelector(selector);
	const status = $("#status");
	const list = $("#rows");
	const chooser = $("#files");

	// The one live region: what was chosen, what a Rename did, or nothing
	// once a name changes what it said. It keeps how to say it, to say it
	// again in another language.
	let spoken = 0;
	let said = () => "";

	function announce(text) {
		spoken++;
		said = typeof text === "function" ? text : () => text;
		restate();
	}

	function restate() {
		const text = said();
		if (status.textContent !== text)
			status.textContent = text;
	}

	// "3 files: 2 programs, 1 is not a calculator file."
	function chosensummary(chosen) {
		const kinds = new Map();
		const apart = {damaged: 0, foreign: 0, elsewhere: 0, unreadable: 0};
		for (const row of chosen) {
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
		return say("chosen", {n: chosen.length, what: parts.join(say("and"))});
	}

	const on = {
		edited: () => announce(""),
		enter: () => renameall(),
		anyway: (row, outcome) => announce(() => outcome === "renamed"
			? say("renamedanyway", {file: row.file.name})
			: say("notrenamedanyway", {file: row.file.name})),
	};

	let chosen = [];

	function choose(files) {
		for (const row of chosen)
			downloads.hide(row);
		list.replaceChildren();
		const these = chosen = Array.from(files, (file) => rows.add(file, list, on));
		const before = ++spoken;
		Promise.all(these.map((row) => row.loaded)).then(() => {
			if (spoken === before && chosen === these)
				announce(() => chosensummary(these));
		});
	}

	async function renameall() {
		if (chosen.length === 0) {
			announce(() => say("choosefirst"));
			chooser.focus();
			return;
		}
		++spoken;
		const counts = {renamed: 0, held: 0, failed: 0};
		const skipped = {fixed: 0, backup: 0, foreign: 0, elsewhere: 0,
			unreadable: 0};
		for (const row of chosen) {
			const outcome = await rows.rename(row, false);
			if (outcome in counts)
				counts[outcome]++;
			else
				skipped[outcome]++;
		}
		const of = counts.renamed + counts.held + counts.failed;
		announce(() => {
			let text = say("renamed", {renamed: counts.renamed, of});
			for (const part of ["held", "failed"])
				if (counts[part] > 0)
					text += say(part, {n: counts[part]});
			text += say("end");
			for (const [state, n] of Object.entries(skipped))
				if (n > 0)
					text += say(`skipped.${state}`, {n});
			return text;
		});
	}

	chooser.addEventListener("change", () => choose(chooser.files));
	$("#rename").addEventListener("click", renameall);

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
	// In another language, every row and the status line say again what
	// they said.
	words.onchange(async () => {
		const these = chosen;
		for (const row of these)
			if (chosen === these)
				await rows.reword(row);
		restate();
	});
	announce(() => say("starting"));
	words.start();
	program.run([], {}).then(
		(ran) => {
			$("#help").textContent = ran.text;
			announce(() => say("ready"));
			document.documentElement.dataset.ready = "yes";
			performance.mark("ready");
		},
		(error) => {
			announce(() => say("nobrowser", {reason: error.message}));
			document.documentElement.dataset.ready = "no";
		});
})();
