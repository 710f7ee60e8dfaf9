// The list's rows: one for each file chosen, saying what it is, taking
// its new name and showing what the rename did. At rest a row is one
// line (its file, what it is in a word, its new name, and what to do
// with it or its download); what it says at length opens below it.
import {words} from "./words.js";
import {program} from "./program.js";
import {downloads} from "./downloads.js";

const {say, capital, size} = words;
const $ = (selector, root = document) => root.querySelector(selector);
const encoder = new TextEncoder();

// Past this a file is refused before it is read: the page holds it
// several times over, and no calculator file comes near it.
const LIMIT = 256 * 1024 * 1024;

// A name as the module spells it, with each byte that no character
// stands for (\xHH) shown as one that says so.
function unshown(name) {
	return name.replace(/\\x[0-9A-F]{2}/g, "\ufffd");
}

function samebytes(a, b) {
	return a.length === b.length && a.every((x, i) => x === b[i]);
}

// Why the calculator cannot take typed, from the module's flaw and
// where it found it (in bytes of the typed UTF-8).
function flawof(fit, typed) {
	if (fit.flaw === "rule")
		return "";
	const bytes = encoder.encode(typed);
	const decoder = new TextDecoder();
	const before = decoder.decode(bytes.slice(0, fit.at)).trim();
	const char = decoder.decode(bytes.slice(fit.at, fit.at + fit.length));
	return say(`flaws.${fit.flaw}`, {before, char, name: typed.trim()});
}

// What the row's typed name will do: its byte count, a note, whether
// it is gated (Rename leaves it, Rename anyway does not), whether it
// is the name the file has, and the bytes and shown name it gives.
function advice(row) {
	const {found} = row;
	const typed = row.input.value;
	// A name that cannot be typed back is kept as its bytes until it
	// is edited, and is not one the calculator can have.
	if (!row.touched && row.typable === false) {
		const shown = unshown(found.shown);
		const why = shown === found.shown ? "untypable" : "unshown";
		return {count: "", note: `${say(why)} ${say(`rules.${found.rule}`)}`,
			gate: true, unchanged: true, field: found.field, shown};
	}
	const fit = fitof(row, typed);
	const trimmed = typed.trim();
	// What the field will hold, or all that was typed where it is
	// cut: a calculator's name is counted in its bytes ("Pic3" is 2).
	const bytes = encoder.encode(trimmed.replace(/[\u03b8\u0398]/g, "[")).length;
	let count = size(bytes > 8 ? bytes : fit.held);
	if (bytes > 8)
		count = say("cut", {count});
	const gate = fit.fit !== "exact";
	const unchanged = samebytes(fit.field, found.field);
	let note = "";
	if (gate)
		note = [flawof(fit, typed), say(`rules.${found.rule}`)]
			.filter((part) => part !== "").join(" ");
	else if (unchanged && row.touched)
		note = say("unchanged");
	else if (found.kind === "appvar" && !unchanged)
		note = say("appvarname");
	return {count, note, gate, unchanged, field: fit.field,
		shown: gate ? Array.from(trimmed).slice(0, 8).join("") : fit.shown};
}

// How typed fits the row's type in the page's language now, asked of
// the module once for each name: a row asks it on loading, on showing
// what its name will do and on renaming. The name the file has, the
// module told with the rest of what the file is.
function fitof(row, typed) {
	const {found} = row;
	const {lang} = words;
	if (row.fit?.typed !== typed || row.fit.found !== found || row.fit.lang !== lang)
		row.fit = {typed, found, lang, fit: typed === found.shown &&
			found.language === lang ? found.again : program.namefit(found.type, typed)};
	return row.fit.fit;
}

// Shows what the typed name will do, and keeps it as row.advice.
function showadvice(row) {
	if (!row.renamable)
		return;
	const {count, note, gate} = row.advice = advice(row);
	el(row, "count").textContent = count;
	// A row standing down for its group or its parts takes no name.
	const stands = standing(row);
	row.input.disabled = el(row, "theta").disabled = !stands;
	const shown = el(row, "note");
	shown.textContent = note;
	shown.hidden = note === "" || !stands;
	shown.classList.toggle("fine", !gate);
	row.gate = gate;
	if (gate)
		row.input.setAttribute("aria-invalid", "true");
	else
		row.input.removeAttribute("aria-invalid");
	flag(row);
	actions(row);
}

// The row's Details marked where it holds a note or a clash to read
// before renaming.
function flag(row) {
	const noted = ["note", "clash"].some((name) =>
		!el(row, name).hidden && !el(row, name).classList.contains("fine"));
	el(row, "more").classList.toggle("flagged", noted);
}

// What the row's line offers: Rename, or Rename anyway where the name
// or the file needs it, until it is renamed; then its download.
function actions(row) {
	const waiting = row.renamable && standing(row) && row.download === null;
	const held = row.gate || row.state === "damaged";
	const go = el(row, "go");
	const anyway = el(row, "anyway");
	go.hidden = !waiting || held;
	anyway.hidden = !waiting || !held;
	// Named for the row's file once shown: a class's batch would name
	// thousands of buttons that no one sees.
	if (!go.hidden)
		go.setAttribute("aria-label", say("renamefor", {file: row.name}));
	if (!anyway.hidden)
		anyway.setAttribute("aria-label", say("anywayfor", {file: row.name}));
}

// Opens or closes what the row says at length, made the first time.
function open(row, opened) {
	if (opened)
		make(row);
	el(row, "more").setAttribute("aria-expanded", String(opened));
	el(row, "about").hidden = !opened;
}

// Whether the row is one that Rename renames and Download all holds:
// a group split stands down for its parts, and they for it once the
// group itself is asked for again.
function standing(row) {
	if (row.parts !== null)
		return row.whole;
	return row.group === null || !row.group.whole;
}

// The variables that the row gives the calculator, as its name box and
// the group it holds now are: [{type, rule, kind, field, shown, own}],
// own where the row's own name box names it. None from a row that
// stands down or holds no name to change.
function variables(row) {
	if (!row.renamable || row.advice === null || !standing(row))
		return [];
	const {type, rule, kind} = row.found;
	const first = {type, rule, kind, field: row.advice.field,
		shown: row.advice.shown, own: true};
	if (row.found.count < 2)
		return [first];
	return [first, ...row.entries.slice(1).map((entry) =>
		({...entry, shown: unshown(entry.shown), own: false}))];
}

// Whether the row's box holds a name typed and not yet renamed.
function typed(row) {
	return standing(row) && row.renamable && row.touched &&
		row.download === null && row.advice !== null &&
		!row.advice.unchanged;
}

// Whether the calculator takes a program's names only in capitals.
function capitals(row) {
	return row.found?.rule === "program";
}

// Lower-case letters but the calculator's θ, which has no capital of
// its own there.
const LOWER = /[^\P{Ll}\u03b8]/gu;

let rowsmade = 0;

// How much of the end of a long file name its line always shows.
const TAIL = 10;

// The row's template without the line breaks that lay out its source:
// each would be a node of every row, a class's batch holds thousands.
const template = $("#row").content.firstElementChild;
const walker = document.createTreeWalker(template, NodeFilter.SHOW_TEXT);
const breaks = [];
while (walker.nextNode())
	if (/^\s*\n\s*$/.test(walker.currentNode.data))
		breaks.push(walker.currentNode);
for (const node of breaks)
	node.remove();

// A row is made with its line and only those parts of its Details
// that its name box is described by; the rest of them is made when
// the row is first opened (few are, of a class's batch). Both come
// from the template, which the page rewords in each language.
const line = $(".line", template);
const about = $(".about", template);
const DESCRIBING = ["count", "note", "clash"];
const unmade = about.cloneNode(false);
unmade.append(...DESCRIBING.map((name) => $(`.${name}`, about).cloneNode(true)));

// A part of the row's Details before they are made: what the row sets
// on it is kept, and put on it once made. Until then it reads as the
// template's part, but for what was set.
class Later {
	constructor(model) {
		this.model = model;
		this.kept = {};
	}

	get hidden() {
		return this.kept.hidden ?? this.model.hidden;
	}

	set hidden(hidden) {
		this.kept.hidden = hidden;
	}

	get textContent() {
		return this.kept.textContent ?? this.model.textContent;
	}

	set textContent(text) {
		this.kept.textContent = text;
		delete this.kept.children;
	}

	get open() {
		return this.kept.open ?? this.model.open;
	}

	set open(open) {
		this.kept.open = open;
	}

	get classList() {
		const classes = this.kept.classes ??= {};
		return {toggle: (name, on) => (classes[name] = on)};
	}

	setAttribute(name, value) {
		(this.kept.attributes ??= {})[name] = value;
	}

	replaceChildren(...nodes) {
		this.kept.children = nodes;
		delete this.kept.textContent;
	}

	// The part made: what was kept, put on it.
	apply(element) {
		const {hidden, textContent, open, classes = {}, attributes = {},
			children} = this.kept;
		if (textContent !== undefined)
			element.textContent = textContent;
		if (children !== undefined)
			element.replaceChildren(...children);
		if (hidden !== undefined)
			element.hidden = hidden;
		if (open !== undefined)
			element.open = open;
		for (const [name, on] of Object.entries(classes))
			element.classList.toggle(name, on);
		for (const [name, value] of Object.entries(attributes))
			element.setAttribute(name, value);
	}
}

// The row's element of the class named, looked up once: a class's
// batch would look up each thousands of times.
function el(row, name) {
	return row.els[name] ??= $(`.${name}`, row.element);
}

// The part of the row's Details named, as an element once they are
// made, and until then as what it will be.
function part(row, name) {
	if (row.later === null || DESCRIBING.includes(name))
		return el(row, name);
	return row.later[name] ??= new Later($(`.${name}`, about));
}

// Makes the row's Details, with what their parts were set to.
function make(row) {
	if (row.later === null)
		return;
	const details = about.cloneNode(true);
	const shell = el(row, "about");
	details.id = shell.id;
	for (const name of DESCRIBING)
		$(`.${name}`, details).replaceWith($(`.${name}`, shell));
	for (const [name, later] of Object.entries(row.later))
		later.apply($(`.${name}`, details));
	shell.replaceWith(details);
	delete row.els.about;
	row.later = null;
	labeldetails(row);
	sized(row);
}

// What a row's controls are called, its file's size and the group it
// came from.
function label(row) {
	const {name: file, from} = row;
	sized(row);
	if (from !== null)
		part(row, "from").textContent = typeof from === "function"
			? from() : say("partof", {file: from});
	row.input.setAttribute("aria-label", say("newnamefor", {file}));
	el(row, "more").setAttribute("aria-label", say("detailsfor", {file}));
	el(row, "theta").setAttribute("aria-label", say("thetafor", {file}));
	el(row, "pick").setAttribute("aria-label",
		say(row.parts !== null && !row.whole ? "pickparts" : "pickfor", {file}));
	if (row.later === null)
		labeldetails(row);
	actions(row);
}

// What the controls in the row's Details are called, once made.
function labeldetails(row) {
	const {name: file} = row;
	el(row, "split").setAttribute("aria-label", say("splitfor", {file}));
	el(row, "entries").setAttribute("aria-label", say("entries", {file}));
	el(row, "whole").setAttribute("aria-label", say("wholefor", {file}));
}

// The file's name on its line, cut in the middle where it does not fit,
// so that the end that tells PROGRAMME01 from PROGRAMME02 still shows;
// whole in its title and in the row's details.
function showname(row) {
	const {name} = row;
	const heading = el(row, "file");
	const chars = [...name];
	heading.title = name;
	part(row, "fullname").textContent = name;
	if (chars.length <= TAIL) {
		heading.textContent = name;
		return;
	}
	const head = document.createElement("span");
	const tail = document.createElement("span");
	head.textContent = chars.slice(0, -TAIL).join("");
	tail.textContent = chars.slice(-TAIL).join("");
	heading.append(head, tail);
	// Its two parts are boxes of their own, which would be read apart.
	heading.setAttribute("aria-label", name);
}

// The file's size, once read, in the row's Details once made.
function sized(row) {
	if (row.later === null)
		el(row, "size").textContent = row.bytes === null ? ""
			: size(row.bytes.length);
}

// The rows' list, and what the page is told of them: its name boxes
// call handlers.edited after each change; Enter in one, a row's Rename
// and its Rename anyway rename the row alone and call handlers.renamed
// with the row, what rename gave and whether it was anyway; its Split
// button calls handlers.split, its whole-group button handlers.whole,
// its box for naming many handlers.picked. The list hears each for all
// its rows.
let handlers = null;
const rowbyelement = new WeakMap();

const CLICKS = {
	split: (row) => handlers.split(row),
	whole: (row) => handlers.whole(row),
	free: (row) => {
		typein(row, row.free);
		row.input.focus();
	},
	theta: (row) => {
		const {selectionStart: from, selectionEnd: to, value} = row.input;
		row.input.value = value.slice(0, from) + "θ" + value.slice(to);
		row.input.focus();
		row.input.setSelectionRange(from + 1, from + 1);
		edited(row);
	},
	go: (row) => act(row, false),
	anyway: (row) => act(row, true),
	more: (row) => open(row,
		el(row, "more").getAttribute("aria-expanded") !== "true"),
};

function listen(list, callbacks) {
	handlers = callbacks;
	const rowof = (target) => rowbyelement.get(target.closest(".row"));
	list.addEventListener("click", (event) => {
		const button = event.target.closest("button");
		const row = button && rowof(button);
		const click = row && CLICKS[[...button.classList].find((name) =>
			name in CLICKS)];
		if (click)
			click(row);
	});
	list.addEventListener("change", (event) => {
		if (event.target.matches(".pick"))
			handlers.picked(rowof(event.target));
	});
	list.addEventListener("input", (event) => {
		if (event.target.matches(".name"))
			edited(rowof(event.target));
	});
	list.addEventListener("keydown", (event) => {
		if (event.key === "Enter" && event.target.matches(".name")) {
			event.preventDefault();
			act(rowof(event.target), false);
		}
	});
}

// The row's box given text, as if typed.
function typein(row, text) {
	row.input.value = text;
	edited(row);
}

function edited(row) {
	const typed = row.input.value;
	if (capitals(row) && typed.match(LOWER)) {
		const {selectionStart: from, selectionEnd: to} = row.input;
		row.input.value = typed.replace(LOWER, (c) => c.toUpperCase());
		row.input.setSelectionRange(from, to);
	}
	row.touched = true;
	forget(row);
	showadvice(row);
	handlers.edited(row);
}

// A row for the file named, known by key, from read, what contents
// gave, for the list to take in; from names the group it was split
// from, or is a function that says where it was found, in the page's
// language; typed, that its download takes the ending its type has,
// not the file's.
function add(name, key, read,
	{from = null, group = null, typed = false} = {}) {
	const element = template.cloneNode(false);
	element.append(line.cloneNode(true), unmade.cloneNode(true));
	const row = {name, key, from, group, typed, element,
		input: $(".name", element), els: {}, later: {}, fit: null, refused: null,
		bytes: null, found: null, entries: [], unread: false, touched: false,
		typable: true, gate: false, renamable: false, state: "loading",
		loaded: null, advice: null, download: null, saved: null,
		result: null, parts: null, whole: false, free: "", gone: false,
		runs: 0};
	rowbyelement.set(element, row);
	const id = element.id = `row${++rowsmade}`;
	showname(row);
	if (from !== null)
		part(row, "from").hidden = false;
	const shell = element.lastChild;
	shell.id = `${id}-about`;
	for (const [i, name] of DESCRIBING.entries())
		shell.children[i].id = `${id}-${name}`;
	el(row, "more").setAttribute("aria-controls", `${id}-about`);
	row.input.setAttribute("aria-describedby",
		`${id}-note ${id}-clash ${id}-count`);
	label(row);
	row.loaded = load(row, read);
	return row;
}

// Renames the row from its own line; once renamed, the focus goes to
// its download, in place of the button that is gone.
async function act(row, anyway) {
	const outcome = await rename(row, anyway);
	if (outcome === "renamed")
		el(row, "download").focus();
	handlers.renamed(row, outcome, anyway);
}

// Takes away what the row's last Rename did, and its download; a
// Rename still running for it will show nothing.
function forget(row) {
	downloads.hide(row);
	part(row, "send").hidden = true;
	part(row, "result").hidden = true;
	row.result = null;
	row.runs++;
	actions(row);
}

// The row taken out of the list for good: nothing it was doing may
// show again, and its download's address is given back.
function remove(row) {
	row.gone = true;
	forget(row);
	row.element.remove();
}

// Says on the row that text is why the calculator would keep only one
// of it and others, and offers free, a name no row uses, in one
// click; nothing if text is empty.
function showclash(row, text, free = "") {
	const clash = el(row, "clash");
	if (clash.textContent !== text)
		clash.textContent = text;
	clash.hidden = text === "";
	row.free = text === "" ? "" : free;
	const offer = part(row, "free");
	offer.hidden = row.free === "";
	if (row.free !== "") {
		offer.textContent = say("free", {name: row.free});
		offer.setAttribute("aria-label",
			say("freefor", {name: row.free, file: row.name}));
	}
	flag(row);
}

// Where the row stands beside the group it was split from, or its
// parts: said on it, and its Split and whole-group buttons as fit.
function showstanding(row) {
	const stood = part(row, "stood");
	const pick = el(row, "pick");
	let text = "";
	if (row.parts !== null && !row.whole)
		text = say("splitstands", {n: row.parts.length});
	else if (row.group?.whole)
		text = say("wholestands", {file: row.group.name});
	stood.textContent = text;
	stood.hidden = text === "";
	if (row.parts !== null) {
		part(row, "what").textContent = groupwhat(row);
		part(row, "split").hidden = !row.whole;
		part(row, "whole").hidden = row.whole;
		label(row);
	}
	pick.closest(".picking").hidden = !row.renamable ||
		!(standing(row) || row.parts !== null);
	if (!standing(row))
		forget(row);
	showadvice(row);
}

// How many variables the row's file holds, where all can be read: a
// group object's, not the one it is.
function held(row) {
	if (row.found?.kind === "group" && row.entries && !row.unread)
		return row.entries.length;
	return row.found?.count ?? 0;
}

// What a group is: of a group of files standing for itself, which of
// its names Rename changes.
function groupwhat(row) {
	if (row.found.count > 1 && standing(row))
		return say("group", {n: row.found.count, name: row.found.shown});
	return capital(say("groups", {n: 1, v: held(row)})) + ".";
}

// Lists the variables a group holds, in the calculator's spelling, and
// offers to split it where it holds more than one, or any in a group
// object: a file of one variable split is the file itself. Of a group
// object that cannot all be read, those that can, and that the rest
// cannot.
async function showentries(row) {
	const found = row.found;
	if (found.count < 2 && found.kind !== "group")
		return;
	const {object, whole, entries} = await program.entries(row.bytes);
	row.entries = entries;
	row.unread = object && !whole;
	const listed = part(row, "entries");
	const items = entries.map((entry) => say("entry", {
		name: unshown(entry.shown),
		kind: capital(say(`kinds.${entry.kind}`, {n: 1}))}));
	if (object && !whole)
		items.push(say("unread"));
	listed.replaceChildren(...items.map((text) => {
		const item = document.createElement("li");
		item.textContent = text;
		return item;
	}));
	listed.hidden = items.length === 0;
	part(row, "split").hidden = !whole ||
		entries.length < (object ? 1 : 2);
}

// The group's variables as files of their own, each {name, bytes, key}, named
// as the calculator names it with the ending that link software gives
// a file of it; or {reason}, the code of why the group cannot be split.
async function parts(row) {
	const {split, parts: partbytes} = await program.split(row.bytes);
	if (split !== "done")
		return {reason: split};
	return {parts: partbytes.map((bytes, i) => {
		const {shown, ending} = row.entries[i];
		const source = retyped(row.name, ending);
		return {name: downloads.name(unshown(shown), source), bytes,
			key: `${row.key}\u0000${i}`};
	})};
}

// The bytes of a file, {bytes}, or why they cannot be had, {refused:
// [key, values]}, the words' key of the message and what it says.
// Its size is asked only of a file that is still not read whole after
// two pieces: each time a file is asked its size, the browser asks the
// disk while the page waits, and a class's batch of small files would
// wait on it longer than on their reading.
async function contents(file) {
	const pieces = [];
	let length = 0;
	try {
		const reader = file.stream().getReader();
		for (;;) {
			const {done, value} = await reader.read();
			if (done)
				break;
			pieces.push(value);
			length += value.length;
			if (pieces.length === 2 && file.size > LIMIT) {
				reader.cancel();
				return {refused: ["toolarge", {size: file.size}]};
			}
		}
	} catch (error) {
		return {refused: ["unreadable", {reason: error.message}]};
	}
	if (pieces.length === 1)
		return {bytes: pieces[0]};
	const bytes = new Uint8Array(length);
	let at = 0;
	for (const piece of pieces) {
		bytes.set(piece, at);
		at += piece.length;
	}
	return {bytes};
}

// What the row's file is, in a word on its line and at length below.
function showwhat(row, word, sentence, failed) {
	const kind = el(row, "kind");
	const what = part(row, "what");
	kind.textContent = word;
	what.textContent = sentence;
	kind.classList.toggle("failed", failed);
	what.classList.toggle("failed", failed);
}

// A row whose file gets no name box: what it is, and nothing to do.
function refuse(row, state, word, sentence, now, failed = true) {
	row.state = state;
	showwhat(row, word, sentence, failed);
	part(row, "now").textContent = now;
	part(row, "named").hidden = now === "";
	el(row, "count").hidden = true;
}

// A kind of variable in a word, damaged or not.
function kindword(kind, damage) {
	const word = capital(say(`kinds.${kind}`, {n: 1}));
	return damage === "" ? word : say("short.damaged", {kind: word});
}

// Finds out what the row's file is, from read, what contents gave (or
// what it gave before), and says so.
async function load(row, read = null) {
	read ??= row.bytes !== null ? {bytes: row.bytes} : {refused: row.refused};
	row.bytes = read.bytes ?? null;
	row.refused = read.refused ?? null;
	sized(row);
	const file = row.name;
	if (row.refused !== null) {
		const [key, {size: bytes, reason}] = row.refused;
		refuse(row, "unreadable", say("short.unreadable"),
			say(key, {file, reason, size: bytes === undefined ? "" : size(bytes)}),
			say("unknownname"));
		return;
	}
	const found = row.found = await program.inspect(row.bytes);
	if (found.family === "unknown") {
		refuse(row, "foreign", say("short.foreign"),
			say(`foreign.${found.what}`, {file}), "");
		return;
	}
	if (found.family !== "variable") {
		refuse(row, "elsewhere", say("short.elsewhere"),
			say(`foreign.${found.what}`, {file}), "");
		return;
	}
	// Too short to hold a name, or holding no variable: nothing the
	// program could rename, not even anyway.
	if (found.damage === "tooshort" || found.damage === "novariables") {
		refuse(row, "damaged", found.damage === "tooshort"
			? kindword(found.kind ?? "variable", "damaged")
			: say("short.novariables"), say(`damage.${found.damage}`), "");
		return;
	}
	await showentries(row);
	const damage = found.damage === "none" ? ""
		: " " + say(`damage.${found.damage}`);
	if (found.rule === "none") {
		refuse(row, "backup", kindword("backup", damage), say("backup",
			{calculator: say(`calculators.${found.what}`)}) + damage + " " +
			say("rules.none"), "");
		return;
	}
	// The name it has, as the calculator shows it, typed back.
	const again = fitof(row, found.shown);
	if (again.fit === "fixed") {
		refuse(row, "fixed", kindword(found.kind, damage),
			say(`rules.${found.rule}`) + damage, found.shown, damage !== "");
		return;
	}
	let sentence = capital(say(`kinds.${found.kind}`, {n: 1})) + ".";
	if (held(row) > 1)
		sentence = groupwhat(row);
	row.state = damage === "" ? "intact" : "damaged";
	showwhat(row, kindword(found.count > 1 ? "group" : found.kind, damage),
		sentence + damage, damage !== "");
	row.renamable = true;
	row.element.classList.add("renamable");
	el(row, "newname").hidden = false;
	el(row, "picking").hidden = !standing(row) && row.parts === null;
	// Start from the name it has, in the calculator's spelling; one
	// that cannot be typed back stays as its bytes until edited.
	row.typable = samebytes(again.field, found.field);
	const now = row.typable ? found.shown : unshown(found.shown);
	part(row, "now").textContent = now;
	if (!row.touched)
		row.input.value = now;
	showadvice(row);
}

// Renames the row's file, unless it needs Rename anyway and that was
// not pressed: "renamed", "held", "failed", "stood" for a row that
// stands down beside its group or its parts, or its state where it has
// nothing to rename.
async function rename(row, anyway) {
	await row.loaded;
	if (row.gone)
		return "gone";
	forget(row);
	// A file whose one name is fixed is given back as it is, so that
	// a split group's parts together still hold all it held.
	if (row.state === "fixed" && row.found.damage === "none" && standing(row))
		downloads.offer(row, row.bytes, row.name, "kept");
	if (!row.renamable)
		return row.state;
	if (!standing(row))
		return "stood";
	const {field, shown, gate, unchanged} = advice(row);
	const damaged = row.state === "damaged";
	if (!anyway && (gate || damaged)) {
		row.result = {outcome: damaged ? "helddamaged" : "heldname"};
		showresult(row);
		open(row, true);
		return "held";
	}
	const run = row.runs;
	let ran;
	try {
		ran = await program.rename(row.bytes, field);
	} catch (error) {
		row.result = {outcome: "crashed", reason: error.message};
		showresult(row);
		open(row, true);
		return "failed";
	}
	// Cleared, edited or renamed again while the program ran.
	if (row.gone || row.runs !== run)
		return "gone";
	const renamed = ran.code === 0 && ran.written !== null;
	// A name the calculator cannot take is shown as it was typed.
	row.result = {outcome: renamed ? "renamed" : "notrenamed", ran,
		field, typed: gate ? shown : null, gate, damaged, unchanged};
	if (renamed)
		downloads.offer(row, ran.written, downloadname(row), field.join());
	showresult(row);
	actions(row);
	if (!renamed)
		open(row, true);
	return renamed ? "renamed" : "failed";
}

// The name the row's download is saved under: the name the calculator
// shows, with the file's ending (or, typed, its type's); a group's own
// file name, since it holds many names.
function downloadname(row) {
	const source = row.typed ? retyped(row.name, row.found.ending)
		: row.name;
	if (row.found.count > 1)
		return source;
	return downloads.name(shownof(row), source);
}

// The file name with ending in place of its own; as it is where the
// type has none.
function retyped(name, ending) {
	if (ending === "")
		return name;
	const dot = name.lastIndexOf(".");
	return (dot > 0 ? name.slice(0, dot) : name) + ending;
}

// The new name as the calculator shows it, in the page's language now;
// one it cannot take, as it was typed.
function shownof(row) {
	const {field, typed} = row.result;
	return typed ?? unshown(program.shown(row.found.type, field));
}

// What the row's last Rename did, in the page's language now.
function showresult(row) {
	const {result: done} = row;
	const result = part(row, "result");
	const outcome = part(row, "outcome");
	const out = part(row, "out");
	const exit = part(row, "exit");
	const printed = part(row, "printed");
	result.hidden = false;
	outcome.classList.toggle("failed", false);
	out.textContent = exit.textContent = "";
	printed.hidden = true;
	if (done.ran) {
		out.textContent = done.ran.text;
		exit.textContent = say("exit", {code: done.ran.code});
		printed.hidden = false;
	}
	if (done.outcome !== "renamed") {
		outcome.textContent = say(done.outcome, {file: row.name,
			reason: done.reason});
		outcome.classList.toggle("failed", true);
		printed.open ||= done.outcome === "notrenamed";
		return;
	}
	const {gate, damaged, unchanged} = done;
	const name = downloadname(row);
	const shown = shownof(row);
	downloads.rename(row, name);
	// "Done" only where the calculator will take the file as it is.
	const lines = [];
	if (damaged)
		lines.push(say("anywaydamaged", {name: shown, file: name}));
	else if (!gate)
		lines.push(say("done", {name}));
	if (gate)
		lines.push(say("anywayname", {name: shown, file: name,
			the: say(`kinds.${row.found.kind}.the`)}));
	if (unchanged)
		lines.push(say("kept"));
	const send = part(row, "send");
	send.textContent = say("send");
	send.hidden = gate || damaged;
	outcome.textContent = lines.join(" ");
	outcome.classList.toggle("failed", gate || damaged);
}

// The row in the page's language now: what its file is, with names as
// that language's calculator spells them, and what its Rename did, in
// the new words. A name typed in the box stands for the bytes it gave,
// and is shown as the new language spells them where it can be typed
// back so; a renamed row stays renamed, its download as it was.
async function reword(row) {
	label(row);
	await row.loaded;
	if (row.gone)
		return;
	const before = row.advice;
	const split = part(row, "split").hidden;
	await (row.loaded = load(row));
	part(row, "split").hidden ||= split;
	if (row.touched && before !== null && !before.gate) {
		const respelled = program.shown(row.found.type, before.field);
		const again = program.namefit(row.found.type, respelled);
		if (again.fit === "exact" && samebytes(again.field, before.field))
			row.input.value = respelled;
	}
	showadvice(row);
	if (row.parts !== null || row.group !== null)
		showstanding(row);
	if (row.result !== null)
		showresult(row);
	else if (row.download !== null)
		downloads.rename(row, row.download.name);
}

// The row whose element is given.
function of(element) {
	return rowbyelement.get(element);
}

export const rows = {listen, add, of, part, typein, remove, contents, showclash,
	showstanding, standing, held, variables, typed, parts, rename, reword};
