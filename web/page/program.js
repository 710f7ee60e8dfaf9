// The program, compiled once and kept for the page's life, and what the
// page asks of it: runs of its main, as a process would start, and the
// binding's answers on what a file is and what a name gives. Nothing of
// the rename, the checksum or the file format is done in the page.
import {unpack} from "./unpack.js";
import {words} from "./words.js";

// The file names the program sees; never the user's, so that no name
// can lead anywhere else in its file system.
const SOURCE = "/source";
const RENAMED = "/renamed";

const encoder = new TextEncoder();

// The page's language as the binding takes it, made once for each.
let encoded = {lang: null, bytes: null};

function language() {
	if (encoded.lang !== words.lang)
		encoded = {lang: words.lang, bytes: encoder.encode(words.lang)};
	return encoded.bytes;
}

// Each run calls main as a process would start: the files it sees are
// put in place before and taken away after, and what it printed is
// collected from its standard output. A run that aborts takes the
// instance with it, and the next starts a fresh one.
let instance = null;
let module_ = null;
let printed = [];

// The WebAssembly is carried packed: unpacked once, from the start,
// while the page's other scripts load, and kept for any fresh instance.
// A browser that cannot unpack it says why it cannot run the program.
const binary = (async () => unpack("#wasm").arrayBuffer())();
binary.catch(() => {});

async function compiled() {
	return createZirada({
		print: (line) => printed.push(line),
		printErr: (line) => printed.push(line),
		wasmBinary: await binary,
	});
}

function start() {
	instance ??= compiled().then((m) => (module_ = m), (error) => {
		instance = null;
		throw error;
	});
	return instance;
}

// Bytes in the module's memory, followed by a NUL; freed by the caller.
function place(m, bytes) {
	const at = m._malloc(bytes.length + 1);
	if (at === 0)
		throw new Error("no memory left");
	m.HEAPU8.set(bytes, at);
	m.HEAPU8[at + bytes.length] = 0;
	return at;
}

// A JSON answer of the module, freed once read.
function answer(m, at) {
	const json = JSON.parse(m.UTF8ToString(at));
	m._free(at);
	return json;
}

// Runs main with args (each an array of bytes: a name may hold any
// byte, which a string would turn into UTF-8) on the files given as
// {path: bytes}, and resolves to what it printed, its exit status and
// the file it wrote at RENAMED (null if none).
async function run(args, files) {
	const m = await start();
	for (const [path, bytes] of Object.entries(files))
		m.FS.writeFile(path, bytes);
	const words = [encoder.encode("zirada"), ...args].map((a) => place(m, a));
	const argv = m._malloc(4 * (words.length + 1));
	words.forEach((at, i) => {
		m.HEAPU32[(argv >> 2) + i] = at;
	});
	m.HEAPU32[(argv >> 2) + words.length] = 0;
	printed = [];
	let code;
	try {
		code = m._main(words.length, argv);
		m._fflush(0);
	} catch (error) {
		instance = module_ = null;
		throw error;
	}
	for (const at of [...words, argv])
		m._free(at);
	let written = null;
	try {
		written = m.FS.readFile(RENAMED);
	} catch {
		// The program wrote nothing there.
	}
	for (const path of [SOURCE, RENAMED]) {
		try {
			m.FS.unlink(path);
		} catch {
			// It was not there.
		}
	}
	return {code, text: printed.map((line) => line + "\n").join(""), written};
}

// The program's rename of bytes to the name field given: run's answer.
function rename(bytes, field) {
	return run([encoder.encode(SOURCE), encoder.encode(RENAMED),
		argument(field)], {[SOURCE]: bytes});
}

// A name field's bytes up to the first zero: the program pads the
// rest with zeros itself.
function argument(field) {
	const end = field.indexOf(0);
	return Uint8Array.from(end < 0 ? field : field.slice(0, end));
}

// What the binding answers of the bytes of a file, by its function
// called with them and the page's language, in which it spells names.
async function ask(call, bytes) {
	const m = await start();
	const at = place(m, bytes);
	const lang = place(m, language());
	const found = answer(m, m[call](at, bytes.length, lang));
	m._free(at);
	m._free(lang);
	return found;
}

function inspect(bytes) {
	return ask("_zirada_inspect", bytes);
}

// What the binding's function call answers of a name's bytes for a
// variable of type, in the page's language. Asked only once the
// program has started.
function name(call, type, bytes) {
	const at = place(module_, bytes);
	const lang = place(module_, language());
	const answered = answer(module_, module_[call](type, at, lang));
	module_._free(at);
	module_._free(lang);
	return answered;
}

// How typed fits a variable of type: {fit, flaw, at, length, field,
// shown}.
function namefit(type, typed) {
	return name("_zirada_name", type, encoder.encode(typed));
}

// How the calculator shows the name field (8 bytes) of a variable of
// type.
function shown(type, field) {
	return name("_zirada_shown", type, Uint8Array.from(field)).shown;
}

// The variables that an intact variable file holds, in order: {object,
// whole, entries: [{type, kind, rule, field, shown, ending}]}, none of
// any other file. object: they are those of a group object (what a
// calculator sends for a group); whole: they could all be read.
async function entries(bytes) {
	return ask("_zirada_entries", bytes);
}

// One variable file for each of those variables, as bytes: {split,
// parts}, with parts only where split is "done".
async function split(bytes) {
	const answered = await ask("_zirada_split", bytes);
	return {split: answered.split,
		parts: answered.parts.map((part) => Uint8Array.from(part))};
}

// A ZIP written piece by piece: the module keeps only its names and
// directory, and gives each member's header to be followed by the
// member's bytes, which stay with the page.
async function zip() {
	const m = await start();
	const at = m._zirada_zip_new();
	if (at === 0)
		throw new Error("no memory left");
	return {
		// {zip, name, header}: the member's name as the archive has it,
		// and its header, where zip is "done".
		add(name, bytes) {
			const named = place(m, encoder.encode(name));
			const file = place(m, bytes);
			const added = answer(m, m._zirada_zip_add(at, named, file,
				bytes.length));
			m._free(file);
			m._free(named);
			return {...added, header: Uint8Array.from(added.header)};
		},
		// The archive's end; the module frees its part of it.
		end() {
			return Uint8Array.from(answer(m, m._zirada_zip_end(at)).tail);
		},
	};
}

// What a ZIP archive holds: {opened, found}, found as the binding
// gives each member, with the bytes of each calculator file taken out
// (null for any other). The archive is freed from the module as soon
// as it is read, and what was taken out once copied here.
async function unzip(bytes) {
	const m = await start();
	const at = place(m, bytes);
	const unzipped = m._zirada_unzip(at, bytes.length);
	m._free(at);
	if (unzipped === 0)
		throw new Error("no memory left");
	const {opened, found} = answer(m, m._zirada_unzipped(unzipped));
	for (const member of found)
		member.bytes = member.at === 0 ? null
			: m.HEAPU8.slice(member.at, member.at + member.size);
	m._zirada_unzip_free(unzipped);
	return {opened, found};
}

export const program = {run, rename, inspect, namefit, shown, entries, split, zip, unzip};
