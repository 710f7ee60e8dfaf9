// The page in each browser engine it is tested in, driven the same way in
// all of them by puppeteer-core: Firefox over WebDriver BiDi, Chromium over
// its DevTools protocol. What a person does on the page is said here once,
// by the page's structure (ids, classes, roles) rather than its wording, so
// that one list of scenarios runs in every engine.
import fs from "node:fs";
import path from "node:path";
import {pathToFileURL} from "node:url";
import puppeteer from "puppeteer-core";
import {browserpath, onpath, pagefile, tempdir} from "./harness.mjs";

export const ENGINES = {
	firefox: () => ({
		browser: "firefox",
		protocol: "webDriverBiDi",
		executablePath: onpath("FIREFOX", ["firefox-esr", "firefox"]),
	}),
	chromium: () => ({
		browser: "chrome",
		executablePath: browserpath(),
		// Chromium will not start as root with its sandbox on.
		args: [...process.getuid?.() === 0 ? ["--no-sandbox"] : [],
			"--disable-background-networking", "--disable-component-update",
			"--disable-sync", "--no-first-run"],
	}),
};

export function launch(engine) {
	if (!ENGINES[engine])
		throw new Error(`no engine ${engine}: one of ${Object.keys(ENGINES)}`);
	return puppeteer.launch({headless: true, ...ENGINES[engine]()});
}

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The page copied alone into an empty folder and opened there in a context
// of its own, whose downloads land in a folder of their own. It records
// every request and every error logged; close() fails if there was any.
export async function visit(browser) {
	const dir = tempdir();
	const downloads = path.join(dir, "downloads");
	fs.mkdirSync(downloads);
	const file = path.join(dir, "zirada.html");
	fs.copyFileSync(pagefile, file);
	const url = pathToFileURL(file).href;
	const context = await browser.createBrowserContext({
		downloadBehavior: {policy: "allow", downloadPath: downloads},
	});
	const page = await context.newPage();
	const requests = [];
	const errors = [];
	page.on("request", (request) => requests.push(request.url()));
	page.on("pageerror", (error) => errors.push(error.message ?? `${error}`));
	page.on("console", (message) => {
		if (message.type() === "error")
			errors.push(message.text().slice(0, 200));
	});
	await page.goto(url);
	await page.waitForFunction(() => document.documentElement.dataset.ready);
	return new Visit(page, context, url, dir, downloads, requests, errors);
}

class Visit {
	constructor(page, context, url, dir, downloads, requests, errors) {
		Object.assign(this, {page, context, url, dir, downloads, requests,
			errors});
	}

	// What left the page: anything but the page itself and what it made
	// in memory.
	outside() {
		return this.requests.filter((r) =>
			r !== this.url && !r.startsWith("blob:") && !r.startsWith("data:"));
	}

	async close() {
		await this.context.close();
		fs.rmSync(this.dir, {recursive: true});
		const outside = this.outside();
		if (outside.length > 0 || this.errors.length > 0)
			throw new Error(`requests that left the page: ${outside.join(" ")}; ` +
				`errors in the page: ${this.errors.join(" | ")}`);
	}

	// The row of a chosen file, as a selector.
	async row(name) {
		const handle = await this.page.waitForFunction((name) => {
			const rows = [...document.querySelectorAll("#rows > li")];
			const at = rows.findIndex((r) =>
				r.querySelector(".file").textContent === name);
			return at < 0 ? null : at + 1;
		}, {}, path.basename(name));
		return `#rows > li:nth-child(${await handle.jsonValue()})`;
	}

	// Chooses files in the page's file field, waits until each row says
	// what its file is, and types each one's new name (none for null).
	async choose(files, names = []) {
		await (await this.page.$("#files")).uploadFile(...files);
		for (const [i, file] of files.entries()) {
			const row = await this.row(file);
			await this.page.waitForSelector(`${row} .kind:not(:empty)`);
			if (names[i] != null)
				await this.type(`${row} .name`, names[i]);
		}
	}

	// Types text into a field in place of what it holds.
	async type(selector, text) {
		const field = await this.page.$(selector);
		await field.focus();
		await field.evaluate((input) => input.select());
		if (text === "")
			await this.page.keyboard.press("Backspace");
		else
			await this.page.keyboard.type(text);
	}

	// The file chooser that action opens. The wait for it must be in force
	// in the page first: in Chromium the request to catch the chooser and a
	// key press travel apart, and under load the press can arrive first,
	// when the chooser opens and is cancelled at once. A round trip to the
	// page orders them.
	async chooser(action) {
		const opened = this.page.waitForFileChooser();
		await this.page.evaluate(() => 0);
		await action();
		return opened;
	}

	// Presses the main button and waits for the outcome it announces.
	async rename() {
		const before = await this.status();
		await this.page.click("#rename");
		await this.page.waitForFunction((before) =>
			document.querySelector("#status").textContent !== before, {}, before);
	}

	status() {
		return this.page.$eval("#status", (e) => e.textContent);
	}

	// Opens what the row says at length, from the Details on its line.
	async open(row) {
		const more = `${row} .more`;
		if (await this.page.$eval(more, (b) => b.ariaExpanded) !== "true")
			await this.page.click(more);
	}

	// Presses the row's Rename anyway and waits for the run to end, which
	// its Details, opened, say.
	async anyway(row) {
		await this.open(row);
		await this.page.click(`${row} .anyway`);
		await this.page.waitForSelector(`${row} .exit:not(:empty)`);
	}

	// How many of the elements that selector finds in the row are shown.
	shown(row, selector) {
		return this.page.$$eval(`${row} ${selector}`, (found) =>
			found.filter((e) => e.getClientRects().length > 0).length);
	}

	// The file the row's download link gives, clicked as a person would,
	// or null where the row offers none.
	async download(row) {
		if (await this.shown(row, ".download") === 0)
			return null;
		return this.saved(() => this.page.click(`${row} .download`));
	}

	// The file that action saves into the downloads folder: its name as the
	// browser gave it, and its bytes, once the browser has finished it.
	async saved(action) {
		const before = new Set(fs.readdirSync(this.downloads));
		await action();
		for (let waited = 0; waited < 10000; waited += 20) {
			const now = fs.readdirSync(this.downloads);
			const added = now.filter((f) => !before.has(f));
			const done = added.filter((f) => !f.endsWith(".part") &&
				!f.endsWith(".crdownload"));
			if (done.length > 0 && done.length === added.length) {
				const filename = done[0];
				return {filename,
					written: fs.readFileSync(path.join(this.downloads, filename))};
			}
			await pause(20);
		}
		throw new Error("no download within 10 s");
	}
}
