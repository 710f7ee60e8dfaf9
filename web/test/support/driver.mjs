// The browsers the page is tested in, and the page opened in one as a
// person opens it: copied alone into an empty folder and opened from
// there, every request it makes and every error it logs recorded, none
// allowed by the end of the test.
//
// One interface over both engines, each driven by the library that can:
// Chromium by playwright-core, whose locators find elements by role and
// accessible name as assistive technology does, and which emulates per
// page a locale, a screen, a touch screen, colour schemes and forced
// colours; Firefox by puppeteer-core over WebDriver BiDi, since Playwright
// drives only a Firefox patched for it, not Debian's. BiDi has no
// emulation of colour schemes or forced colours, nor a locale per page:
// the tests that need those run in Chromium alone (page.test.mjs,
// languages.test.mjs), and what runs in both engines (engines.test.mjs)
// goes through a Visit's methods, which say each action once.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import {after, before} from "node:test";
import {pathToFileURL} from "node:url";
import {chromium} from "playwright-core";
import puppeteer from "puppeteer-core";
import {pagefile, tempdir} from "./paths.mjs";

// A browser on PATH, unless the environment variable names one: the
// user's, not one that a test tool downloads.
function onpath(variable, names) {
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

// Chromium will not start as root with its sandbox on.
const chromiumoptions = () => ({
	executablePath: onpath("CHROMIUM", ["chromium", "chromium-browser", "google-chrome"]),
	chromiumSandbox: process.getuid?.() !== 0,
	args: ["--disable-background-networking", "--disable-component-update",
		"--disable-sync", "--no-first-run"],
});

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// What differs between the two libraries, each said once.
const LIBRARIES = {
	playwright: {
		launch: () => chromium.launch(chromiumoptions()),
		// A context's options are Playwright's (viewport, locale,
		// colorScheme...); init, a function, runs in the page before its
		// own scripts.
		async open(browser, downloads, {init, ...options}) {
			const context = await browser.newContext({acceptDownloads: true, ...options});
			if (init)
				await context.addInitScript(init);
			return {context, page: await context.newPage(), requests: context};
		},
		waitfor: (page, selector, visible) => page.waitForSelector(selector,
			{state: visible ? "visible" : "attached"}),
		until: (page, test, arg) => page.waitForFunction(test, arg),
		select: (page, selector, value) => page.selectOption(selector, value),
		viewport: (page, size) => page.setViewportSize(size),
		upload: (page, selector, files) => page.setInputFiles(selector, files),
		chooser: (page) => page.waitForEvent("filechooser")
			.then((chooser) => ({accept: (files) => chooser.setFiles(files)})),
		async saved(visit, action) {
			const [download] = await Promise.all([visit.page.waitForEvent("download"),
				action()]);
			return {filename: download.suggestedFilename(),
				written: fs.readFileSync(await download.path())};
		},
	},
	puppeteer: {
		launch: () => puppeteer.launch({headless: true, browser: "firefox",
			protocol: "webDriverBiDi",
			executablePath: onpath("FIREFOX", ["firefox-esr", "firefox"])}),
		async open(browser, downloads) {
			const context = await browser.createBrowserContext({
				downloadBehavior: {policy: "allow", downloadPath: downloads},
			});
			const page = await context.newPage();
			return {context, page, requests: page};
		},
		waitfor: (page, selector, visible) => page.waitForSelector(selector, {visible}),
		until: (page, test, arg) => page.waitForFunction(test, {}, arg),
		select: (page, selector, value) => page.select(selector, value),
		viewport: (page, size) => page.setViewport(size),
		upload: async (page, selector, files) =>
			(await page.$(selector)).uploadFile(...files),
		chooser: (page) => page.waitForFileChooser(),
		// Downloads land in the folder the context was given: the one that
		// appears there, once the browser has finished it.
		async saved(visit, action) {
			const before = new Set(fs.readdirSync(visit.downloads));
			await action();
			for (let waited = 0; waited < 10000; waited += 20) {
				const now = fs.readdirSync(visit.downloads);
				const added = now.filter((f) => !before.has(f));
				const done = added.filter((f) => !f.endsWith(".part") &&
					!f.endsWith(".crdownload"));
				if (done.length > 0 && done.length === added.length)
					return {filename: done[0],
						written: fs.readFileSync(path.join(visit.downloads, done[0]))};
				await pause(20);
			}
			throw new Error("no download within 10 s");
		},
	},
};

export const ENGINES = {chromium: "playwright", firefox: "puppeteer"};
const drivenby = new WeakMap();

// The engine's browser, headless.
export async function launch(engine = "chromium") {
	const library = ENGINES[engine];
	if (!library)
		throw new Error(`no engine ${engine}: one of ${Object.keys(ENGINES)}`);
	const browser = await LIBRARIES[library].launch();
	drivenby.set(browser, LIBRARIES[library]);
	return browser;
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

// The browser of one test file's tests: launched before them, closed after.
export function usebrowser(engine = "chromium") {
	const held = {browser: null};
	before(async () => {
		held.browser = await launch(engine);
	});
	after(async () => {
		await held.browser?.close();
	});
	return held;
}

// The errors of the page's script, and what it or the browser logged as
// an error (a blocked request among them), as they come.
export function watch(page) {
	const errors = [];
	page.on("pageerror", (error) => errors.push(error.message ?? `${error}`));
	page.on("console", (message) => {
		if (message.type() === "error")
			errors.push(message.text().slice(0, 200));
	});
	return errors;
}

// Drops the files (paths) onto the page, as a person drags them from a
// folder: page is either library's.
export function drop(page, files) {
	return page.evaluate((dropped) => {
		const transfer = new DataTransfer();
		for (const [name, bytes] of dropped)
			transfer.items.add(new File([new Uint8Array(bytes)], name));
		document.querySelector("h1").dispatchEvent(new DragEvent("drop",
			{bubbles: true, cancelable: true, dataTransfer: transfer}));
	}, files.map((file) => [path.basename(file), [...fs.readFileSync(file)]]));
}

// The page opened in browser (see above), with options for its context
// (Chromium's only); close() fails if it requested anything from outside
// or logged an error.
export async function visit(browser, options = {}) {
	const library = drivenby.get(browser);
	const dir = tempdir();
	const downloads = path.join(dir, "downloads");
	fs.mkdirSync(downloads);
	const file = path.join(dir, "zirada.html");
	fs.copyFileSync(pagefile, file);
	const url = pathToFileURL(file).href;
	const {context, page, requests} = await library.open(browser, downloads, options);
	const visit = new Visit(library, {page, context, url, dir, downloads,
		requests: [], errors: watch(page)});
	requests.on("request", (request) => visit.requests.push(request.url()));
	await page.goto(url);
	await page.waitForFunction(() => document.documentElement.dataset.ready);
	return visit;
}

// The page opened for one test (t), as visit opens it, and closed when
// the test is done.
export async function session(browser, t, options) {
	const opened = await visit(browser, options);
	t.after(() => opened.close());
	return opened;
}

// What a person does on the page, by its structure (ids, classes) rather
// than its wording, so that one list of scenarios runs in every engine.
class Visit {
	constructor(library, fields) {
		this.library = library;
		Object.assign(this, fields);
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
		assert.deepEqual(this.outside(), [], "requests that left the page");
		assert.deepEqual(this.errors, [], "errors in the page");
	}

	// Waits for an element that selector finds (and is shown, if visible).
	waitfor(selector, {visible = false} = {}) {
		return this.library.waitfor(this.page, selector, visible);
	}

	// Waits until test, run in the page with arg, is true.
	until(test, arg) {
		return this.library.until(this.page, test, arg);
	}

	select(selector, value) {
		return this.library.select(this.page, selector, value);
	}

	viewport(width, height) {
		return this.library.viewport(this.page, {width, height});
	}

	upload(selector, files) {
		return this.library.upload(this.page, selector, files);
	}

	// The row of a chosen file, as a selector.
	async row(name) {
		const handle = await this.until((name) => {
			const rows = [...document.querySelectorAll("#rows > li")];
			const at = rows.findIndex((r) =>
				r.querySelector(".file").textContent === name);
			return at < 0 ? null : at + 1;
		}, path.basename(name));
		return `#rows > li:nth-child(${await handle.jsonValue()})`;
	}

	// Chooses files in the page's file field, waits until each row says
	// what its file is, and types each one's new name (none for null).
	async choose(files, names = []) {
		await this.upload("#files", files);
		for (const [i, file] of files.entries()) {
			const row = await this.row(file);
			await this.waitfor(`${row} .kind:not(:empty)`);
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
		const opened = this.library.chooser(this.page);
		await this.page.evaluate(() => 0);
		await action();
		return opened;
	}

	// Presses the main button and waits for the outcome it announces.
	async rename() {
		const before = await this.status();
		await this.page.click("#rename");
		await this.until((before) =>
			document.querySelector("#status").textContent !== before, before);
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
		await this.waitfor(`${row} .exit:not(:empty)`);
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

	// The file that action saves: its name as the browser gave it, and its
	// bytes, once the browser has finished it.
	saved(action) {
		return this.library.saved(this, action);
	}
}
