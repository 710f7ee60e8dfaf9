// The page around the program: the files chosen or dropped become rows
// of the list, Rename renames them all, Download all gives them in one
// ZIP, and the one status line says what happened. It imports the other
// modules, so it starts last, once they have made the words, the program,
// the rows and the downloads.
import {words} from "./words.js";
import {program} from "./program.js";
import {dialogs} from "./dialogs.js";
import {downloads} from "./downloads.js";
import {rows} from "./rows.js";
import {archives} from "./archives.js";

const {say} = words;
const $ = (selector, root = document) => root.querySelector(selector);
const status = $("#status");
const list = $("#rows");
const chooser = $("#files");
const all = $("#all");
const clear = $("#clear");
const clearing = $("#clearing");
const numbering = $("#numbering");

// The rows, in the list's order.
let chosen = [];

// The one live region: what was chosen, what a Rename did, or nothing
// once a name changes what it said. It keeps how to say it, to say it
// again in another language.
let announced = 0;
let statustext = () => "";

function announce(text) {
	announced++;
	status.removeAttribute("aria-busy");
	statustext = typeof text === "function" ? text : () => text;
	restate();
}

function restate() {
	const text = statustext();
	if (status.textContent !== text)
		status.textContent = text;
}

// Work on many files stops now and then, so that the page stays
// responsive and the status line counts how far it got; a screen
// reader hears only the outcome, once the line is no longer busy.
// Work that takes less than a moment is not counted at all.
let lastyield = 0;

async function progress(key, done, n) {
	if (await waited())
		return;
	if (done === 1)
		lastyield = performance.now();
	if (!due())
		return;
	status.setAttribute("aria-busy", "true");
	status.textContent = say(key, {done, n});
	await breathe();
}

// Waits while Clear asks; whether the list was cleared meanwhile.
async function waited() {
	if (!pause)
		return false;
	const at = era;
	pause.reached();
	await pause.over;
	return era !== at;
}

// Whether work has held the page for a moment, and should let it
// answer a click and draw itself: soon enough that, with the step that
// passes it, no task takes the 50 ms after which a click is felt to
// wait.
function due() {
	return performance.now() - lastyield >= 40;
}

// Lets the page answer a click and draw itself, where work has held it
// for a moment.
async function breathe() {
	if (!due())
		return;
	await new Promise((resolve) => setTimeout(resolve, 0));
	lastyield = performance.now();
}

// "3 files: 2 programs, 1 is not a calculator file.": each file in
// one class alone, the classes in the order their first file came,
// so that they add up to the files chosen. A group object that could
// not all be read is a class of its own, as its row says.
function chosensummary(added) {
	const classes = new Map();
	for (const row of added) {
		let key = row.state;
		const held = rows.held(row);
		if (row.found?.damage === "novariables")
			key = "apart.empty";
		else if (row.state in APART)
			key = `apart.${row.state}`;
		else if (row.unread)
			key = "unreadgroups";
		else if (held > 1)
			key = `group ${held}`;
		else
			key = `kinds.${row.found.kind}`;
		classes.set(key, (classes.get(key) ?? 0) + 1);
	}
	const parts = [...classes].map(([key, n]) => {
		if (key.startsWith("group "))
			return say("groups", {n, v: Number(key.slice(6))});
		if (key.startsWith("apart.") || key === "unreadgroups")
			return say(key, {n});
		return n === 1 ? say(key, {n})
			: say("counted", {n, kinds: say(key, {n})});
	});
	return say("chosen", {n: added.length, what: parts.join(say("and"))});
}

const APART = {damaged: 0, foreign: 0, elsewhere: 0, unreadable: 0};

// The key under which the calculator keeps a variable: programs and
// protected programs, real and complex numbers and lists are one kind
// there, as their rule says.
function keyof({rule, type, field}) {
	return `${rule === "any" ? type : rule} ${field.join()}`;
}

// Rows that would give the calculator two variables of the same name,
// where one would replace the other, a group's own variables among
// them: each says so, with the others, and where its own name box
// names it, offers the first free name of that stem. The rows that
// clash.
function clashes() {
	const named = new Map();
	for (const row of chosen)
		for (const variable of rows.variables(row)) {
			if (variable.field.every((b) => b === 0))
				continue;
			const key = keyof(variable);
			named.set(key, [...named.get(key) ?? [], {row, variable}]);
		}
	const clashing = new Set();
	const clashnotes = new Map();
	for (const same of named.values()) {
		if (same.length < 2)
			continue;
		const {variable: first} = same[0];
		const kind = first.rule === "any" ? first.kind : first.rule;
		const files = [...new Set(same.map(({row}) => row))]
			.map((row) => row.name);
		const values = {n: same.length, name: first.shown, file: files[0],
			kinds: say(`kinds.${kind}`, {n: same.length}), files: words.list(files)};
		const text = files.length === 1 ? say("clashinside", values)
			: files.length > 3 ? say("clashmany", values) : say("clash", values);
		// The first to give the name keeps it, where it can be changed.
		const own = same.filter(({variable}) => variable.own);
		const offered = own.length === same.length ? own.slice(1) : own;
		const seen = new Set();
		for (const {row, variable} of same) {
			if (seen.has(row))
				continue;
			seen.add(row);
			clashing.add(row);
			const mine = offered.find((o) => o.row === row);
			const free = mine ? freename(mine.variable, named) : "";
			const before = clashnotes.get(row);
			clashnotes.set(row, before ? {text: `${before.text} ${text}`,
				free: before.free || free} : {text, free});
		}
	}
	for (const row of chosen) {
		const {text, free} = clashnotes.get(row) ?? {text: "", free: ""};
		rows.showclash(row, text, free);
	}
	return clashing;
}

// The first of the names STEM2, STEM3... (STEM the clashing name
// without the digits it ends in, cut so that the number fits in 8
// characters) that the variable's type can have and no row gives that
// kind of variable; then the other letters of a one-letter name or of
// a matrix. "" if none.
function freename(variable, named) {
	const {type, rule, shown} = variable;
	const stem = Array.from(shown.replace(/\d+$/, ""));
	const tried = [];
	for (let n = 2; n < 1000; n++) {
		const number = `${n}`;
		tried.push(stem.slice(0, 8 - number.length).join("") + number);
	}
	tried.push(stem.join("") + "1", stem.join("") + "0");
	for (const letter of "ABCDEFGHIJKLMNOPQRSTUVWXYZθ")
		tried.push(letter, `[${letter}]`);
	for (const name of tried) {
		const fit = program.namefit(type, name);
		if (fit.fit === "exact" &&
			!named.has(keyof({rule, type, field: fit.field})))
			return fit.shown;
	}
	return "";
}

// The rows Download all holds: those renamed that stand for their
// files.
function renamed() {
	return chosen.filter((row) => row.download !== null && rows.standing(row));
}

// The list's buttons, as the rows now are.
function buttons() {
	const n = renamed().length;
	all.hidden = n < 2;
	all.textContent = say("downloadall", {n});
	clear.hidden = chosen.length === 0;
	// Rows are picked for naming many only where there are many.
	numbering.hidden = chosen.filter((row) => row.renamable).length < 2;
	list.classList.toggle("picking", !numbering.hidden);
}

function changed() {
	clashes();
	buttons();
}

const handlers = {
	edited: () => {
		announce("");
		changed();
	},
	// A row renamed from its own line: what it did, as its outcome
	// says it.
	renamed: (row, outcome, anyway) => {
		if (outcome === "gone")
			return;
		changed();
		if (anyway)
			announce(() => outcome === "renamed"
				? say("renamedanyway", {file: row.name})
				: say("notrenamedanyway", {file: row.name}));
		else
			announce(() => rows.part(row, "outcome").textContent);
	},
	split: (row) => serial(() => split(row)),
	whole: (row) => serial(() => whole(row)),
	picked,
};
rows.listen(list, handlers);

// Long work (reading, renaming, zipping, splitting) is done one piece
// at a time, in the order asked for; Clear stops what is under way at
// its next step, so that nothing it does shows on a list that is gone.
let working = Promise.resolve();
let era = 0;

function serial(job) {
	const run = working.then(job);
	working = run.catch(() => {});
	return run;
}

// Adds a row for each {name, file or bytes, key, ...} whose bytes are
// not already in the list (whatever its name or date), after the
// element given or at the end, and the calculator files in each ZIP
// archive among them after its row, and says what was added, unless
// quiet.
async function add(files, where = {}) {
	const started = era;
	const before = where.quiet ? announced : ++announced;
	// A few dozen files are read at a time, and all are read before any
	// is made a row: each read asks the browser's own process, which a
	// class's batch asked at once would hold, and which answers soonest
	// while the page does nothing else.
	const read = files.map(() => {
		const pending = {got: null};
		pending.promise = new Promise((resolve) => (pending.resolve = resolve));
		return pending;
	});
	let next = 0;
	const reader = async () => {
		while (next < files.length) {
			const i = next++;
			const {file, bytes} = files[i];
			// A file is let go once read: the browser keeps each one
			// it was given for as long as the page does. Nothing is
			// read for a list cleared meanwhile.
			files[i] = {...files[i], file: null};
			read[i].got = era !== started ? null
				: bytes ? {bytes} : await rows.contents(file);
			read[i].resolve();
		}
	};
	Array.from({length: 64}, reader);
	const have = new Map();
	const known = (bytes) => {
		const key = sampled(bytes);
		const same = have.get(key) ?? [];
		have.set(key, same);
		if (same.some((other) => samebytes(other, bytes)))
			return true;
		same.push(bytes);
		return false;
	};
	for (const row of chosen)
		if (row.bytes !== null)
			known(row.bytes);
	const added = [];
	// The rows made are put in the list together, each time the page
	// draws: one put in at a time would have it laid out again for each.
	const made = document.createDocumentFragment();
	let after = where.after ?? null;
	// Each row is the list's once in it, for Clear, a language switch
	// and Download all, while the rest are made; none is put in a list
	// cleared meanwhile.
	const place = () => {
		const last = made.lastChild;
		if (last === null || era !== started)
			return;
		if (after === null)
			list.append(made);
		else {
			after.after(made);
			after = last;
		}
		chosen = Array.from(list.children, rows.of);
		buttons();
	};
	// Each step asks whether the page should be let answer, and only then
	// waits: a class's batch takes thousands of steps.
	const step = async (key, done) => {
		place();
		if (announced === before)
			await progress(key, done, files.length);
		await waited();
		await breathe();
	};
	for (const [i, {promise}] of read.entries()) {
		await promise;
		if (pause || due() || i === 0)
			await step("reading", i + 1);
		if (era !== started)
			return;
	}
	for (const [i, {name, key, from = where.from, typed}] of files.entries()) {
		if (pause || due() || i === 0)
			await step("checking", i + 1);
		if (era !== started)
			return;
		const got = read[i].got;
		if (got.bytes && known(got.bytes))
			continue;
		const row = rows.add(name, key, got,
			{from, group: where.group, typed});
		made.append(row.element);
		added.push(row);
		// Found what it is before the next is made, so that each
		// moment's work is counted in the moment.
		await row.loaded;
	}
	place();
	await Promise.all(added.map((row) => row.loaded));
	if (era !== started)
		return;
	// The calculator files in each ZIP archive among them, after its row.
	const taken = [];
	let again = files.length - added.length;
	for (const row of added.filter(archives.holds)) {
		const out = await archives.open(row);
		const inside = await add(out, {after: row.element, quiet: true});
		if (inside === undefined)
			return;
		taken.push(...inside);
		again += out.length - inside.length;
	}
	changed();
	if (where.quiet || announced !== before)
		return added;
	const opened = added.filter((row) => row.state === "archive");
	const counted = [...added.filter((row) => !opened.includes(row)), ...taken];
	if (added.length === 0)
		announce(() => say("allalready", {n: again}));
	else
		announce(() => [
			...counted.length > 0 ? [chosensummary(counted)] : [],
			...opened.map(archives.summary),
		].join(" ") + (again > 0 ? say("already", {n: again}) : ""));
	return added;
}

// What files of the same bytes share, quick to make: their length and a
// hash of where they differ most, the header with the first name and
// the end with the checksum.
function sampled(bytes) {
	const {length} = bytes;
	let hash = 0x811c9dc5;
	for (let i = 0; i < length; i = i === 79 ? Math.max(80, length - 16) : i + 1)
		hash = Math.imul(hash ^ bytes[i], 0x01000193);
	return `${length} ${hash >>> 0}`;
}

function samebytes(a, b) {
	if (a.length !== b.length)
		return false;
	for (let i = 0; i < a.length; i++)
		if (a[i] !== b[i])
			return false;
	return true;
}

function choose(files) {
	const chosenfiles = Array.from(files, (file) => ({name: file.name, file}));
	serial(() => add(chosenfiles));
}

// A group split the first time gets its parts as rows below it, which
// stand for it from then on; split again after the group itself was
// asked for, the same parts stand for it again.
async function split(row) {
	if (row.parts !== null) {
		await standfor(row, false);
		announce(() => say("splitagain", {n: row.parts.length,
			file: row.name}));
		return;
	}
	const splitting = await rows.parts(row);
	if (splitting.reason) {
		announce(() => say(`notsplit.${splitting.reason}`, {file: row.name}));
		return;
	}
	const started = era;
	const added = await add(splitting.parts, {after: row.element,
		from: row.name, group: row});
	if (era !== started || row.gone)
		return;
	row.parts = added;
	await standfor(row, false);
	announce(() => say("splitinto", {n: splitting.parts.length}));
}

// The group itself asked for again: its parts stand down.
async function whole(row) {
	await standfor(row, true);
	announce(() => say("wholeagain", {file: row.name}));
}

async function standfor(row, whole) {
	row.whole = whole;
	for (const part of [row, ...row.parts])
		rows.showstanding(part);
	changed();
}

// Picking a split group picks its parts.
function picked(row) {
	if (row.parts === null || row.whole)
		return;
	const checked = $(".pick", row.element).checked;
	for (const part of row.parts)
		$(".pick", part.element).checked = checked;
}

// Names the picked rows (the parts of a picked group standing for it)
// with the prefix and a number, in the list's order: CLS01, CLS02...,
// each then checked against its type's rule as if typed.
function numberall() {
	const picked = chosen.filter((row) => row.renamable &&
		rows.standing(row) && $(".pick", row.element).checked);
	const prefix = $("#prefix").value.trim();
	if (picked.length === 0) {
		announce(() => say("pickfirst"));
		return;
	}
	const digits = Math.max(2, String(picked.length).length);
	const room = 8 - digits;
	if (prefix === "" || new TextEncoder().encode(prefix.replace(/[\u03b8\u0398]/g,
		"[")).length > room) {
		announce(() => say("prefixroom", {n: room}));
		$("#prefix").focus();
		return;
	}
	const names = picked.map((_, i) =>
		prefix + String(i + 1).padStart(digits, "0"));
	for (const [i, row] of picked.entries())
		rows.typein(row, names[i]);
	const gated = picked.filter((row) => row.gate).length;
	announce(() => say("numbered", {n: picked.length, first: names[0],
		last: names[names.length - 1]}) + (gated > 0 ? say("numberedgated", {n: gated}) : ""));
}

function renameall() {
	if (chosen.length === 0) {
		announce(() => say("choosefirst"));
		chooser.focus();
		return Promise.resolve();
	}
	return serial(renameeach);
}

async function renameeach() {
	const started = era;
	++announced;
	const counts = {renamed: 0, held: 0, failed: 0};
	const skipped = {fixed: 0, backup: 0, damaged: 0, foreign: 0,
		elsewhere: 0, unreadable: 0, stood: 0};
	const these = chosen;
	for (const [i, row] of these.entries()) {
		const outcome = await rows.rename(row, false);
		if (era !== started)
			return;
		if (outcome in counts)
			counts[outcome]++;
		else if (outcome in skipped)
			skipped[outcome]++;
		await progress("renaming", i + 1, these.length);
	}
	const clashing = [...clashes()].filter((row) => row.download !== null);
	buttons();
	const attempted = counts.renamed + counts.held + counts.failed;
	announce(() => {
		let text = say("renamed", {renamed: counts.renamed, of: attempted});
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

// One ZIP of the renamed files as they are when it starts: what went
// into it, and only that, counts as downloaded.
async function downloadall() {
	const started = era;
	const these = renamed();
	++announced;
	const zipped = await downloads.zip(these, (done, n) =>
		era === started && progress("zipping", done, n));
	if (era !== started)
		return;
	if (zipped.failed) {
		announce(() => say(`notzipped.${zipped.failed}`, {name: zipped.name}));
		return;
	}
	const name = say("zipname");
	downloads.save(zipped.blob, name);
	const since = downloads.saved(these, zipped.keys).length;
	buttons();
	announce(() => say("zipped", {name, n: these.length}) +
		(since > 0 ? say("zippedbefore", {n: since}) : ""));
}

// What would be lost with the list: renamed files not downloaded, and
// names typed and not yet renamed.
function unfinished() {
	return {renamed: chosen.filter((row) => rows.standing(row) &&
		downloads.unsaved(row)).length,
	typed: chosen.filter(rows.typed).length};
}

// Long work waits at its next step while Clear asks, so that what the
// question counts is what the answer would lose.
let pause = null;

function resume() {
	pause?.resume();
	pause = null;
}

// Empties the list, asking first where work would be lost.
function clearlist() {
	if (pause)
		return;
	let reached;
	let resumed;
	const over = new Promise((resolve) => (resumed = resolve));
	const stopped = new Promise((resolve) => (reached = resolve));
	pause = {over, reached, resume: resumed};
	const lose = unfinished();
	if (lose.renamed === 0 && lose.typed === 0) {
		empty();
		resume();
		return;
	}
	ask(lose);
	dialogs.open(clearing);
	// The step under way may finish one more before the work waits.
	stopped.then(() => pause?.over === over && ask(unfinished()));
}

function ask(lose) {
	const sentences = [];
	for (const kind of ["renamed", "typed"])
		if (lose[kind] > 0)
			sentences.push(say(`lose.${kind}`, {n: lose[kind]}));
	sentences.push(say("clearask"));
	$("#clearingsaid").textContent = sentences.join(" ");
}

// Stops the work under way and empties the list: no row's address is
// left alive, and no line is said of rows that are gone.
function empty() {
	era++;
	for (const row of chosen)
		rows.remove(row);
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
	resume();
});

// Leaving the page with work that would be lost asks the browser's
// own question first.
window.addEventListener("beforeunload", (event) => {
	const lose = unfinished();
	if (lose.renamed === 0 && lose.typed === 0)
		return;
	event.preventDefault();
	event.returnValue = "";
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
all.addEventListener("click", () => serial(downloadall));
clear.addEventListener("click", clearlist);
$("#number").addEventListener("click", numberall);
$("#prefix").addEventListener("keydown", (event) => {
	if (event.key === "Enter") {
		event.preventDefault();
		numberall();
	}
});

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

// In another language, every row, the list's buttons and the status
// line say again what they said; rows still being made when it changes
// are reworded once all are made, the work under way going first.
words.onchange(() => serial(async () => {
	const at = era;
	for (const row of chosen) {
		if (era !== at)
			break;
		await rows.reword(row);
		archives.show(row);
	}
	changed();
	restate();
}));

// A first run, with no arguments, shows that the program works here and
// gives its help text.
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
