// What the page's tests and benchmark share: where things are, the browser,
// the page opened from disk, and the console program for comparison.
import {spawnSync} from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import {fileURLToPath, pathToFileURL} from "node:url";
import {chromium} from "playwright-core";

const here = path.dirname(fileURLToPath(import.meta.url));
export const project = path.resolve(here, "..");

// Each can be set in the environment; the defaults are the README's builds.
export const pagefile = process.env.ZIRADA_PAGE ??
	path.join(project, "build-web", "zirada.html");
export const console_ = process.env.ZIRADA ??
	path.join(project, "build", "zirada");
export const example = path.join(project, "examples", "HELLO.8xp");
export const screenshot = process.env.ZIRADA_SCREENSHOT ??
	path.join(project, "build-web", "zirada.png");

// The browser on PATH, unless CHROMIUM names one: the user's, not one that
// a test tool downloads.
export function browserpath() {
	if (process.env.CHROMIUM)
		return process.env.CHROMIUM;
	for (const dir of (process.env.PATH ?? "").split(path.delimiter))
		for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
			const candidate = path.join(dir, name);
			if (fs.existsSync(candidate))
				return candidate;
		}
	throw new Error("no chromium on PATH; name one in CHROMIUM");
}

export function launch() {
	return chromium.launch({
		executablePath: browserpath(),
		// Chromium will not start as root with its sandbox on.
		chromiumSandbox: process.getuid?.() !== 0,
		args: ["--disable-background-networking", "--disable-component-update",
			"--disable-sync", "--no-first-run"],
	});
}

export function tempdir() {
	return fs.mkdtempSync(path.join(os.tmpdir(), "zirada-web-"));
}

// The page copied alone into an empty folder and opened from there, with
// every request it makes recorded.
export async function openpage(browser, options = {}) {
	const dir = tempdir();
	const file = path.join(dir, "zirada.html");
	fs.copyFileSync(pagefile, file);
	const url = pathToFileURL(file).href;
	const context = await browser.newContext({acceptDownloads: true, ...options});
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

// The console program's rename of source to newname (a string of bytes as
// a Linux shell passes them): what it printed, its status and its file.
export function consolerename(source, newname) {
	const dir = tempdir();
	const dst = path.join(dir, "renamed");
	const run = spawnSync(console_, [source, dst, newname]);
	const written = fs.existsSync(dst) ? fs.readFileSync(dst) : null;
	fs.rmSync(dir, {recursive: true});
	return {out: run.stdout.toString("latin1"), status: run.status, written};
}

// How a person uses the page: the row of a chosen file, choosing files and
// typing their names, pressing Rename, and what a row then offers.
export function rowof(page, file) {
	return page.getByRole("listitem").filter({
		has: page.getByRole("heading", {name: path.basename(file)}),
	});
}

// Chooses files, waits until each shows the name it holds now, and types
// each one's new name.
export async function choose(page, files, names) {
	await page.getByLabel("Program files").setInputFiles(files);
	for (const [i, file] of files.entries()) {
		const row = rowof(page, file);
		await row.locator(".now").filter({hasText: /./}).waitFor();
		await row.getByRole("textbox",
			{name: `New name for ${path.basename(file)}`, exact: true})
			.fill(names[i]);
	}
}

export async function renameall(page) {
	await page.getByRole("button", {name: "Rename", exact: true}).click();
	await page.getByRole("status").filter({hasText: /^Renamed/}).waitFor();
}

// What a row shows after the rename, and the bytes of its download.
export async function outcome(page, file) {
	const row = rowof(page, file);
	const shown = {
		out: await row.locator(".out").textContent(),
		exit: await row.locator(".exit").textContent(),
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
