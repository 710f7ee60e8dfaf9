// The page as a person uses it, in headless Chromium: opened from disk in an
// empty folder, files chosen, names typed, Rename pressed, downloads saved.
// Each rename must give exactly what the console program gives for the same
// file and name.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import {after, before, describe, test} from "node:test";
import {spawnSync} from "node:child_process";
import {choose, console_, consolerename, example, launch, openpage, outcome,
	renameall, rowof, screenshot, tempdir} from "../harness.mjs";

let browser;
before(async () => {
	browser = await launch();
});
after(async () => {
	await browser?.close();
});

// Opens the page for one test and, when the test is done, checks that
// nothing was fetched and that the page's script raised no error.
async function session(t, options) {
	const opened = await openpage(browser, options);
	t.after(async () => {
		assert.deepEqual(opened.outside(), [], "requests that left the page");
		assert.deepEqual(opened.errors, [], "errors in the page");
		await opened.context.close();
		fs.rmSync(opened.dir, {recursive: true});
	});
	return opened.page;
}

function assertsame(got, want) {
	assert.equal(got.out, want.out);
	assert.equal(got.exit, `exit status ${want.status}`);
	assert.deepEqual(got.written, want.written);
}

function samples() {
	const dir = process.env.ZIRADA_SAMPLES;
	if (!dir)
		return [];
	return fs.readdirSync(dir).map((name) => path.join(dir, name))
		.filter((file) => {
			const head = fs.readFileSync(file).subarray(0, 8).toString("latin1");
			return head === "**TI83**" || head === "**TI83F*";
		});
}

describe("renaming", () => {
	test("the example and every sample at once, each with its own name",
		async (t) => {
			const page = await session(t);
			const files = [example, ...samples()];
			if (files.length === 1)
				t.diagnostic("ZIRADA_SAMPLES names no folder: the example only");
			const names = files.map((_, i) => `NEW${i}`);
			await choose(page, files, names);
			await renameall(page);
			for (const [i, file] of files.entries()) {
				const got = await outcome(page, file);
				assertsame(got, consolerename(file, names[i]));
				const ending = path.extname(file);
				assert.equal(got.filename, names[i] + ending);
				assert.equal(got.link, `Download ${names[i]}${ending}`);
			}
		});

	// What is typed, what the program gets, the help shown while typing,
	// and the download's name.
	const cases = [
		{typed: "WORLD", arg: "WORLD", count: "5 bytes", note: "",
			filename: "WORLD.8xp"},
		{typed: "ABCDEFGHIJK", arg: "ABCDEFGHIJK",
			count: "11 bytes: only the first 8 are kept", note: "",
			filename: "ABCDEFGHIJK.8xp"},
		{typed: "", arg: "", count: "0 bytes",
			note: "An empty name: the name field will be 8 zero bytes.",
			filename: "HELLO-renamed.8xp"},
		{typed: "θETA", arg: "[ETA", count: "4 bytes", note: "",
			filename: "θETA.8xp"},
		{typed: "ΘΘ", arg: "[[", count: "2 bytes", note: "",
			filename: "ΘΘ.8xp"},
		{typed: "é/1", arg: "é/1", count: "4 bytes",
			note: "A calculator offers only A to Z, 0 to 9 and θ for names, " +
				"and no digit first.",
			filename: "é_1.8xp"},
		{typed: "1ABC", arg: "1ABC", count: "4 bytes",
			note: "A calculator offers only A to Z, 0 to 9 and θ for names, " +
				"and no digit first.",
			filename: "1ABC.8xp"},
	];
	for (const c of cases)
		test(`the name ${JSON.stringify(c.typed)}`, async (t) => {
			const page = await session(t);
			await choose(page, [example], [c.typed]);
			const row = rowof(page, example);
			assert.equal(await row.locator(".count").textContent(), c.count);
			const note = row.locator(".note");
			assert.equal(await note.isVisible() ? await note.textContent() : "",
				c.note);
			await renameall(page);
			const got = await outcome(page, example);
			assertsame(got, consolerename(example, c.arg));
			assert.equal(got.filename, c.filename);
		});

	test("the θ button puts θ where the cursor is", async (t) => {
		const page = await session(t);
		await choose(page, [example], ["AB"]);
		const field = page.getByRole("textbox",
			{name: "New name for HELLO.8xp", exact: true});
		await field.evaluate((input) => input.setSelectionRange(1, 1));
		await page.getByRole("button", {name: "Insert θ in the new name for HELLO.8xp"})
			.click();
		assert.equal(await field.inputValue(), "AθB");
		await renameall(page);
		assertsame(await outcome(page, example), consolerename(example, "A[B"));
	});

	test("a file under 70 bytes: the program's message, no download",
		async (t) => {
			const page = await session(t);
			const dir = tempdir();
			const short = path.join(dir, "SHORT.8xp");
			fs.writeFileSync(short, fs.readFileSync(example).subarray(0, 60));
			await choose(page, [short], ["X"]);
			await renameall(page);
			const got = await outcome(page, short);
			assert.equal(got.out, "Error: input file is too short\n\n");
			assertsame(got, consolerename(short, "X"));
			assert.equal(await page.getByRole("status").textContent(),
				"Renamed 0 of 1; 1 failed, as shown below.");
			fs.rmSync(dir, {recursive: true});
		});

	test("a file of tens of MiB", async (t) => {
		const page = await session(t);
		const dir = tempdir();
		const big = path.join(dir, "BIG.8xp");
		const bytes = Buffer.alloc(32 * 1024 * 1024);
		fs.readFileSync(example).copy(bytes);
		for (let i = 90; i < bytes.length; i++)
			bytes[i] = i * 7 & 0xff;
		fs.writeFileSync(big, bytes);
		await choose(page, [big], ["BIG"]);
		await renameall(page);
		assertsame(await outcome(page, big), consolerename(big, "BIG"));
		fs.rmSync(dir, {recursive: true});
	});

	test("a file too large for the page: a message, not a frozen page",
		async (t) => {
			const page = await session(t);
			const dir = tempdir();
			const large = path.join(dir, "LARGE.8xp");
			fs.closeSync(fs.openSync(large, "w"));
			fs.truncateSync(large, 300 * 1024 * 1024);
			await page.getByLabel("Program files").setInputFiles(large);
			const row = rowof(page, large);
			await row.locator(".now").filter({hasText: /too large/}).waitFor();
			await renameall(page);
			const got = await outcome(page, large);
			assert.match(got.exit, /^LARGE\.8xp is too large for this page/);
			assert.equal(got.written, null);
			fs.rmSync(dir, {recursive: true});
		});
});

describe("using the page", () => {
	test("by keyboard alone, with the focus always visible", async (t) => {
		const page = await session(t);
		const focused = () => page.evaluate(() => {
			const e = document.activeElement;
			return {
				label: e.getAttribute("aria-label") ?? e.id ?? "",
				text: e.textContent,
				outline: getComputedStyle(e).outlineStyle,
			};
		});
		// Tab to the chooser and open it with the space bar.
		await page.keyboard.press("Tab");
		let at = await focused();
		assert.equal(at.label, "files");
		assert.notEqual(at.outline, "none");
		const [chooser] = await Promise.all([
			page.waitForEvent("filechooser"),
			page.keyboard.press("Space"),
		]);
		await chooser.setFiles(example);
		await rowof(page, example).locator(".now").filter({hasText: /./})
			.waitFor();

		await page.keyboard.press("Tab");
		at = await focused();
		assert.equal(at.label, "New name for HELLO.8xp");
		assert.notEqual(at.outline, "none");
		await page.keyboard.press("Control+A");
		await page.keyboard.type("KEYS");
		await page.keyboard.press("Tab"); // the θ button
		await page.keyboard.press("Tab");
		at = await focused();
		assert.equal(at.text, "Rename");
		assert.notEqual(at.outline, "none");
		await page.keyboard.press("Enter");
		await page.getByRole("status").filter({hasText: /^Renamed/}).waitFor();

		// The download link is the last thing in the row, just before.
		await page.keyboard.press("Shift+Tab");
		at = await focused();
		assert.equal(at.text, "Download KEYS.8xp");
		assert.notEqual(at.outline, "none");
		const [download] = await Promise.all([
			page.waitForEvent("download"),
			page.keyboard.press("Enter"),
		]);
		assert.deepEqual(fs.readFileSync(await download.path()),
			consolerename(example, "KEYS").written);
	});

	test("files dropped onto the page", async (t) => {
		const page = await session(t);
		const bytes = [...fs.readFileSync(example)];
		await page.evaluate((bytes) => {
			const dropped = new DataTransfer();
			for (const name of ["ONE.8xp", "TWO.8xp"])
				dropped.items.add(new File([new Uint8Array(bytes)], name));
			document.querySelector("h1").dispatchEvent(new DragEvent("drop",
				{bubbles: true, cancelable: true, dataTransfer: dropped}));
		}, bytes);
		const copies = [];
		for (const name of ["ONE", "TWO"]) {
			const row = rowof(page, `${name}.8xp`);
			await row.locator(".now").filter({hasText: "HELLO"}).waitFor();
			await row.getByRole("textbox").fill(name);
			copies.push(name);
		}
		await renameall(page);
		for (const name of copies)
			assertsame(await outcome(page, `${name}.8xp`),
				consolerename(example, name));
	});

	test("on a phone-sized screen, nothing runs off the side", async (t) => {
		const page = await session(t, {viewport: {width: 320, height: 640}});
		await choose(page, [example], ["PHONE"]);
		await renameall(page);
		const widths = await page.evaluate(() => ({
			page: document.documentElement.scrollWidth,
			window: window.innerWidth,
		}));
		assert.ok(widths.page <= widths.window,
			`the page is ${widths.page} px wide in a ${widths.window} px window`);
	});

	test("says that files stay on the computer, and shows the program's help",
		async (t) => {
			const page = await session(t);
			await page.getByText("Your files never leave this computer").waitFor();
			const help = await page.locator("#help").textContent();
			assert.match(help, /^zirada v1\.0 {2}- changes the internal names/);
			assert.equal(help, spawnSync(console_).stdout.toString());
		});

	test("a screenshot after renaming the example", async (t) => {
		const page = await session(t, {viewport: {width: 800, height: 900}});
		await choose(page, [example], ["WORLD"]);
		await renameall(page);
		fs.mkdirSync(path.dirname(screenshot), {recursive: true});
		await page.screenshot({path: screenshot, fullPage: true});
		t.diagnostic(`screenshot: ${screenshot}`);
	});
});
