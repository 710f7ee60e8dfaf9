// What the page's tests and benchmark share: where things are, the browser,
// the page opened from disk, and the console program for comparison.
import assert from "node:assert/strict";
import {spawnSync} from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import {createRequire} from "node:module";
import os from "node:os";
import path from "node:path";
import {fileURLToPath, pathToFileURL} from "node:url";
import {chromium} from "playwright-core";

const here = path.dirname(fileURLToPath(import.meta.url));
export const project = path.resolve(here, "..", "..", "..");

// Each can be set in the environment; the defaults are the README's builds.
export const pagefile = process.env.ZIRADA_PAGE ??
	path.join(project, "build-web", "zirada.html");
export const console_ = process.env.ZIRADA ??
	path.join(project, "build", "zirada");
export const example = path.join(project, "examples", "HELLO.8xp");
// The page's catalogues of words, one a language: the folder is the list
// of languages.
export const wordsfolder = path.join(project, "web", "page", "words");
export const catalogues = Object.fromEntries(fs.readdirSync(wordsfolder)
	.filter((file) => file.endsWith(".json")).map((file) => [path.basename(file, ".json"),
		JSON.parse(fs.readFileSync(path.join(wordsfolder, file), "utf8"))]));
export const screenshot = process.env.ZIRADA_SCREENSHOT ??
	path.join(project, "build-web", "zirada.png");

// A browser on PATH, unless the environment variable names one: the
// user's, not one that a test tool downloads.
export function onpath(variable, names) {
	if (process.env[variable])
		return process.env[variable];
	for (const dir of (process.env.PATH ?? "").split(path.delimiter))
		for (const name of names) {
			const candidate = path.join(dir, name);
			if (fs.existsSync(candidate))
				return candidate;
		}
	throw new Error(`no ${names[0]} on PATH; name one in ${variable}`);
}

export function browserpath() {
	return onpath("CHROMIUM", ["chromium", "chromium-browser", "google-chrome"]);
}

// Chromium will not start as root with its sandbox on.
const chromiumoptions = () => ({
	executablePath: browserpath(),
	chromiumSandbox: process.getuid?.() !== 0,
	args: ["--disable-background-networking", "--disable-component-update",
		"--disable-sync", "--no-first-run"],
});

export function launch() {
	return chromium.launch(chromiumoptions());
}

export function tempdir() {
	return fs.mkdtempSync(path.join(os.tmpdir(), "zirada-web-"));
}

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

// The page opened for one test, as openpage opens it; when the test is
// done, it must have fetched nothing and logged no error.
export async function session(browser, t, options) {
	const opened = await openpage(browser, options);
	t.after(async () => {
		assert.deepEqual(opened.outside(), [], "requests that left the page");
		assert.deepEqual(opened.errors, [], "errors in the page");
		await opened.context.close();
		fs.rmSync(opened.dir, {recursive: true});
	});
	return opened;
}

// The page copied alone into an empty folder and opened from there, with
// every request it makes recorded; init, a function, runs in the page
// before its own scripts.
export async function openpage(browser, {init, ...options} = {}) {
	const dir = tempdir();
	const file = path.join(dir, "zirada.html");
	fs.copyFileSync(pagefile, file);
	const url = pathToFileURL(file).href;
	const context = await browser.newContext({acceptDownloads: true, ...options});
	if (init)
		await context.addInitScript(init);
	const requests = [];
	context.on("request", (request) => requests.push(request.url()));
	const page = await context.newPage();
	// Errors of the page's script, and what it or the browser logged as
	// an error (a blocked request among them).
	const errors = [];
	page.on("pageerror", (error) => errors.push(error.message));
	page.on("console", (message) => {
		if (message.type() === "error")
			errors.push(message.text().slice(0, 200));
	});
	await page.goto(url);
	await page.waitForFunction(() => document.documentElement.dataset.ready);
	// What left the page: anything but the page itself and what it made
	// in memory.
	const outside = () => requests.filter((r) =>
		r !== url && !r.startsWith("blob:") && !r.startsWith("data:"));
	return {page, context, url, outside, errors, dir};
}

// The console program's rename of source to newname, a string (passed in
// UTF-8, as a Linux shell would) or bytes (passed as they are, through
// python3, since node passes arguments as UTF-8): what it printed, its
// status and its file.
export function consolerename(source, newname) {
	const dir = tempdir();
	const dst = path.join(dir, "renamed");
	const name = Buffer.from(newname);
	const run = spawnSync("python3", ["-c",
		"import os, sys\n" +
		"os.execv(sys.argv[1], [sys.argv[1], sys.argv[2], sys.argv[3], " +
		"bytes.fromhex(sys.argv[4])])",
		console_, source, dst, name.toString("hex")]);
	const written = fs.existsSync(dst) ? fs.readFileSync(dst) : null;
	fs.rmSync(dir, {recursive: true});
	return {out: run.stdout.toString("latin1"), status: run.status, written};
}

function le16(n) {
	return [n & 0xff, n >> 8 & 0xff];
}

// A TI-83 Plus variable file of one entry: its type, its name field (bytes,
// padded with zeros) and its data, with a correct length and checksum.
export function variablefile(type, name, data) {
	const field = [...name, 0, 0, 0, 0, 0, 0, 0, 0].slice(0, 8);
	const entry = [...le16(13), ...le16(data.length), type, ...field, 0, 0,
		...le16(data.length), ...data];
	const header = [...Buffer.from("**TI83F*\x1a\x0a\x00", "latin1"),
		...new Array(42).fill(0), ...le16(entry.length)];
	const sum = entry.reduce((s, b) => s + b, 0) & 0xffff;
	return Buffer.from([...header, ...entry, ...le16(sum)]);
}

// A variable file's entries, each from its header's length to the end of
// its data.
export function entriesof(file) {
	const found = [];
	for (let at = 55; at < file.length - 2;) {
		const size = 2 + file.readUInt16LE(at) + 2 + file.readUInt16LE(at + 2);
		found.push(file.subarray(at, at + size));
		at += size;
	}
	return found;
}

// A file of the entries given after the header of file: a group of them,
// or a file of one entry alone.
export function withentries(file, entries) {
	const data = Buffer.concat(entries);
	const sum = data.reduce((s, b) => s + b, 0) & 0xffff;
	return Buffer.concat([file.subarray(0, 53), Buffer.from(le16(data.length)),
		data, Buffer.from(le16(sum))]);
}

// A program file of exactly size bytes (at most 65592).
export function programfile(size, name = "BENCH") {
	const datalen = size - 72;
	const data = [...le16(datalen - 2)];
	for (let i = 2; i < datalen; i++)
		data.push(0x20 + i % 90);
	return variablefile(5, Buffer.from(name, "latin1"), data);
}

// A file of several variables, as a group sent from the calculator is:
// the entries of the files given, one after another, under the first's
// header.
export function groupfile(files) {
	const entries = Buffer.concat(files.map((f) => f.subarray(55, -2)));
	const sum = entries.reduce((s, b) => s + b, 0) & 0xffff;
	return Buffer.concat([files[0].subarray(0, 53),
		Buffer.from([...le16(entries.length)]), entries, Buffer.from(le16(sum))]);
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
export function gamezips(dir, made = game()) {
	for (const [path_, bytes] of Object.entries({...made.calculator,
		...made.others})) {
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

// axe-core's WCAG 2.1 A and AA rules on the page as it is now: the
// violations, each as its rule and the first element it found.
const axesource = fs.readFileSync(
	createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");

export async function violations(page) {
	await page.evaluate(axesource);
	return page.evaluate(async () => {
		const results = await window.axe.run(document, {runOnly:
			["wcag2a", "wcag2aa", "wcag21a", "wcag21aa"]});
		return results.violations.map((v) =>
			`${v.id}: ${v.nodes[0]?.html ?? ""} ${v.nodes[0]?.failureSummary ?? ""}`);
	});
}

// How a person uses the page: the row of a chosen file, choosing files and
// typing their names, pressing Rename, and what a row then offers.
export function rowof(page, file) {
	return page.getByRole("listitem").filter({
		has: page.getByRole("heading", {name: path.basename(file)}),
	}).first();
}

// Opens what the row of a file says at length, as a person would, from
// the Details button on its line.
export async function opened(page, file) {
	const row = rowof(page, file);
	const more = row.getByRole("button",
		{name: `Details of ${path.basename(file)}`, exact: true});
	if (await more.getAttribute("aria-expanded") !== "true")
		await more.click();
	return row;
}

// The buttons a row shows, by name, but its Details.
export function rowbuttons(row) {
	return row.getByRole("button", {name: /^(?!Details of )/});
}

// Run in the page (by either driver): each control or link shown that is
// smaller than 24 by 24 CSS px, and how many lines each row's line takes,
// its items grouped by where their middles are (they are centred on the
// line they share).
export function targets() {
	const shown = (e) => e.getClientRects().length > 0;
	const small = [...document.querySelectorAll("button, input, select, summary, a")]
		.filter(shown).map((e) => [e, e.getBoundingClientRect()])
		.filter(([, r]) => r.width < 24 || r.height < 24)
		.map(([e, r]) => `${e.outerHTML.slice(0, 60)} ${r.width}x${r.height}`);
	const lines = [...document.querySelectorAll("#rows > li")].map((row) => {
		const middles = [];
		for (const e of row.querySelectorAll(".line h2, .kind, .line button, .line input, .line a")) {
			if (!shown(e))
				continue;
			const r = e.getBoundingClientRect();
			const middle = r.top + r.height / 2;
			if (!middles.some((m) => Math.abs(m - middle) < 6))
				middles.push(middle);
		}
		return [row.querySelector(".file").textContent, middles.length];
	});
	return {small, lines};
}

// Chooses files, waits until each says what it is, and types each one's
// new name (none for a name that is null).
export async function choose(page, files, names = []) {
	await page.getByLabel("Program files").setInputFiles(files);
	for (const [i, file] of files.entries()) {
		const name = typeof file === "string" ? path.basename(file) : file.name;
		const row = rowof(page, name);
		await row.locator(".kind").filter({hasText: /./}).waitFor();
		if (names[i] != null)
			await row.getByRole("textbox", {name: `New name for ${name}`,
				exact: true}).fill(names[i]);
	}
}

// Presses the main button, whose accessible name starts with Rename, and
// waits for the outcome it announces.
export async function renameall(page) {
	const before = await page.getByRole("status").textContent();
	await page.getByRole("button", {name: "Rename", exact: true}).click();
	await page.waitForFunction((before) => {
		const now = document.querySelector("[role=status]").textContent;
		return now !== before && now.startsWith("Renamed");
	}, before);
}

// What a row shows after the rename, in its Details opened, and the bytes
// of its download.
export async function outcome(page, file) {
	const row = await opened(page, file);
	const shown = {
		outcome: await row.locator(".outcome").textContent(),
		out: await row.locator(".out").textContent(),
		exit: await row.locator(".exit").textContent(),
		// The line on sending it, where the row shows one.
		send: await row.locator(".send").evaluate((e) => e.hidden)
			? null : await row.locator(".send").textContent(),
	};
	const link = row.getByRole("link", {name: /^Download /});
	if (await link.count() === 0 || !await link.isVisible())
		return {...shown, written: null};
	const [download] = await Promise.all([
		page.waitForEvent("download"),
		link.click(),
	]);
	return {
		...shown,
		link: await link.textContent(),
		filename: download.suggestedFilename(),
		written: fs.readFileSync(await download.path()),
	};
}

// A web server of the files in site.root, on the loopback, as a host serves
// a site; with site.down set, it drops every connection, as when the
// network is gone. Close it with site.close().
export async function serve(root) {
	const types = {".html": "text/html; charset=utf-8", ".js": "text/javascript",
		".png": "image/png", ".webmanifest": "application/manifest+json"};
	const site = {root, down: false, hits: []};
	const server = http.createServer((request, response) => {
		if (site.down)
			return request.socket.destroy();
		let name = decodeURIComponent(new URL(request.url, "http://host").pathname);
		site.hits.push(name);
		if (name.endsWith("/"))
			name += "index.html";
		const file = path.join(site.root, path.normalize(name));
		if (!file.startsWith(site.root) || !fs.statSync(file, {throwIfNoEntry: false})?.isFile()) {
			response.writeHead(404).end();
			return;
		}
		response.writeHead(200, {"content-type":
			types[path.extname(file)] ?? "application/octet-stream"});
		response.end(fs.readFileSync(file));
	});
	await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
	// localhost, which browsers take as secure as https.
	site.origin = `http://localhost:${server.address().port}`;
	site.close = () => {
		server.closeAllConnections();
		server.close();
	};
	return site;
}

// Chromium with a profile of its own, in which a site's worker, caches and
// installed apps last for the test (a context of launch() is a private
// window, where no app installs); removed when it closes.
export async function profile() {
	const dir = tempdir();
	const context = await chromium.launchPersistentContext(dir,
		{...chromiumoptions(), acceptDownloads: true});
	const close = context.close.bind(context);
	context.close = async () => {
		await close();
		fs.rmSync(dir, {recursive: true, force: true});
	};
	return context;
}
