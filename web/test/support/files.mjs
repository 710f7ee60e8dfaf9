// The files the page's tests choose, made here: TI-83 family files with a
// correct length and checksum (or damaged on purpose by the test), group
// objects, a game as it is published, zipped by every archiver; the
// samples other people made; and what a ZIP file holds, read back.
import assert from "node:assert/strict";
import {spawnSync} from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import {tempdir} from "./paths.mjs";

// A variable file's layout: its signature, comment and the length of its
// data at 53, where the first entry begins at 55; a checksum after the
// data.
const SIGNATURE = {"TI83F": "**TI83F*\x1a\x0a\x00", "TI83": "**TI83**\x1a\x0a\x00"};
const DATALENGTH = 53;
const DATA = 55;

// Files written for one test (t), removed after it: {name: bytes}.
export function files(t, contents) {
	const dir = tempdir();
	t.after(() => fs.rmSync(dir, {recursive: true}));
	return Object.entries(contents).map(([name, bytes]) => {
		const file = path.join(dir, name);
		fs.writeFileSync(file, bytes);
		return file;
	});
}

// The TI-83 and TI-83 Plus files in the folder ZIRADA_SAMPLES names, if any.
export function samples() {
	const dir = process.env.ZIRADA_SAMPLES;
	if (!dir)
		return [];
	return fs.readdirSync(dir).map((name) => path.join(dir, name))
		.filter((file) => {
			const head = fs.readFileSync(file).subarray(0, 8).toString("latin1");
			return head === "**TI83**" || head === "**TI83F*";
		});
}

// A name of its own for each file: a number's name is one letter, the
// others take NEWn. 19 is a folder and 1A an image, not numbers.
const NUMBERS = [0x00, 0x0c, 0x18, ...Array.from({length: 7}, (_, i) => 0x1b + i)];

export function ownnames(chosen) {
	return chosen.map((file, i) =>
		NUMBERS.includes(fs.readFileSync(file)[59])
			? String.fromCharCode(65 + i) : `NEW${i}`);
}

export function le16(n) {
	return Buffer.from([n & 0xff, n >> 8 & 0xff]);
}

const sum = (bytes) => bytes.reduce((s, b) => s + b, 0) & 0xffff;

// A file of the given data after a header of signature and a comment of
// filler, with the data's length and checksum.
function variablesfile(data, signature = SIGNATURE.TI83F, filler = 0) {
	return Buffer.concat([Buffer.from(signature, "latin1"), Buffer.alloc(42, filler),
		le16(data.length), data, le16(sum(data))]);
}

// A TI-83 Plus variable file of one entry: its type, its name field (bytes,
// padded with zeros) and its data, with a correct length and checksum.
export function variablefile(type, name, data) {
	const field = [...name, 0, 0, 0, 0, 0, 0, 0, 0].slice(0, 8);
	return variablesfile(Buffer.from([...le16(13), ...le16(data.length), type,
		...field, 0, 0, ...le16(data.length), ...data]));
}

// A variable file's entries, each from its header's length to the end of
// its data.
export function entriesof(file) {
	const found = [];
	for (let at = DATA; at < file.length - 2;) {
		const size = 2 + file.readUInt16LE(at) + 2 + file.readUInt16LE(at + 2);
		found.push(file.subarray(at, at + size));
		at += size;
	}
	return found;
}

// A file of the entries given after the header of file: a group of them,
// or a file of one entry alone, or of none.
export function withentries(file, entries) {
	const data = Buffer.concat(entries);
	return Buffer.concat([file.subarray(0, DATALENGTH), le16(data.length), data,
		le16(sum(data))]);
}

// A file of several variables, as a group sent from the calculator is:
// the entries of the files given, one after another, under the first's
// header.
export function groupfile(files) {
	return withentries(files[0], files.map((f) => f.subarray(DATA, -2)));
}

// A program file of exactly size bytes (at most 65592).
export function programfile(size, name = "BENCH") {
	const datalen = size - 72;
	const data = [...le16(datalen - 2)];
	for (let i = 2; i < datalen; i++)
		data.push(0x20 + i % 90);
	return variablefile(5, Buffer.from(name, "latin1"), data);
}

// A TI-83 backup: its 9-byte header after its length, then three blocks
// each after its length, and the checksum of it all.
export function backupfile() {
	const blocks = [Buffer.alloc(300, 0x11), Buffer.alloc(20, 0x22),
		Buffer.alloc(50, 0x33)];
	return variablesfile(Buffer.concat([le16(9), le16(300), Buffer.from([0x13]),
		le16(20), le16(50), le16(0x9d95),
		...blocks.flatMap((block) => [le16(block.length), block])]), SIGNATURE.TI83, 0x20);
}

// A variable as a group object holds it: its type byte (flags in the top
// bits too), a byte of no use, its version, an address, its archive byte,
// its name as held, and its data.
export function grouped({type, held, data, version = 0, archive = 0}) {
	return Buffer.from([type, 0, version, 0x53, 0x7f, archive, ...held, ...data]);
}

// A group object of the variables given: a file of one group variable
// whose data is a count of their bytes (or of fewer) and the variables.
export function groupobject(variables, less = 0) {
	const held = Buffer.concat(variables.map(grouped));
	return variablefile(0x17, Buffer.from("GROUP"),
		[...le16(held.length - less), ...held]);
}

// The file of one grouped variable alone, as link software writes it: the
// group's signature and comment, an entry of its type, name field,
// version, archive byte and data.
export function partfile(group, {type, field, data, version = 0, archive = 0}) {
	const name = Buffer.alloc(8);
	Buffer.from(field).copy(name);
	const entry = Buffer.concat([le16(13), le16(data.length),
		Buffer.from([type & 0x3f]), name, Buffer.from([version, archive]),
		le16(data.length), Buffer.from(data)]);
	return withentries(group, [entry]);
}

// What a game is published as: programs in folders for two models, a
// group, a readme and a picture, each as {path in GAME/: bytes}.
export function game() {
	return {
		calculator: {
			"CE/GAMECE.8xp": programfile(900, "GAMECE"),
			"CE/LIB/LIBCE.8xp": programfile(200, "LIBCE"),
			"84/GAME84.8xp": programfile(700, "GAME84"),
			"PACK.8xg": groupfile([programfile(100, "ONE"), programfile(120, "TWO")]),
		},
		others: {
			"README.txt": Buffer.from("Press 2nd to jump.\n"),
			"shot.png": Buffer.concat([Buffer.from("\x89PNG\r\n\x1a\n", "latin1"),
				Buffer.alloc(3000, 7)]),
		},
	};
}

// The game zipped by each archiver, in dir: {archiver: file}. Every
// archiver must be there (Debian: zip, libarchive-tools, p7zip-full).
export function gamezips(dir, published = game()) {
	for (const [path_, bytes] of Object.entries({...published.calculator,
		...published.others})) {
		const file = path.join(dir, "GAME", path_);
		fs.mkdirSync(path.dirname(file), {recursive: true});
		fs.writeFileSync(file, bytes);
	}
	const python = (method) => ["python3", "-c", "import os, sys, zipfile\n" +
		`with zipfile.ZipFile(sys.argv[1], 'w', zipfile.${method}) as z:\n` +
		"    for d, _, fs in sorted(os.walk('GAME')):\n" +
		"        for f in sorted(fs): z.write(os.path.join(d, f))"];
	const archivers = {
		"python-stored": [...python("ZIP_STORED")],
		"python-deflated": [...python("ZIP_DEFLATED")],
		"infozip": ["zip", "-qr"],
		"bsdtar": ["bsdtar", "--format", "zip", "-cf"],
		"7z": ["7z", "a", "-tzip", "-bd", "-y"],
	};
	const zips = {};
	for (const [name, [command, ...args]] of Object.entries(archivers)) {
		const file = path.join(dir, `${name}.zip`);
		const ran = spawnSync(command, command === "python3" ? [...args, file]
			: [...args, file, "GAME"], {cwd: dir});
		assert.equal(ran.status, 0, `${command}: ${ran.error ?? ran.stderr}`);
		zips[name] = file;
	}
	return zips;
}

// The members of a ZIP file, which unzip -t must find intact, as Python's
// zipfile reads them back: each one's name, whether the name is flagged as
// UTF-8, its time and its bytes.
export function readzip(file) {
	const tested = spawnSync("unzip", ["-t", file]);
	assert.equal(tested.status, 0, tested.stdout.toString());
	const read = spawnSync("python3", ["-c",
		"import json, sys, zipfile\n" +
		"with zipfile.ZipFile(sys.argv[1]) as z:\n" +
		"    assert z.testzip() is None\n" +
		"    print(json.dumps([[i.filename, i.flag_bits & 0x800 != 0, " +
		"i.date_time, z.read(i).hex()] for i in z.infolist()]))", file]);
	assert.equal(read.status, 0, read.stderr.toString());
	return JSON.parse(read.stdout).map(([name, utf8, time, hex]) =>
		({name, utf8, time, bytes: Buffer.from(hex, "hex")}));
}
