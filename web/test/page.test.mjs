// The page as a person uses it, in headless Chromium: opened from disk in an
// empty folder, files chosen, names typed, Rename pressed, downloads saved.
// Each rename must give exactly what the console program gives for the same
// file and name bytes, and the page must say truly what each file is.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import {describe, test} from "node:test";
import {pathToFileURL} from "node:url";
import {spawnSync} from "node:child_process";
import http from "node:http";
import {drop, session as opensession, usebrowser} from "./support/driver.mjs";
import {backupfile, entriesof, files, game, gamezips, grouped, groupobject,
	le16, ownnames, partfile, programfile, readzip, samples, variablefile,
	withentries} from "./support/files.mjs";
import {asksbeforeleaving, choose, consolerename, opened, outcome, renameall,
	rowbuttons, rowof, targets, violations} from "./support/harness.mjs";
import {console_, example, pagefile, screenshot, tempdir}
	from "./support/paths.mjs";

const chromium = usebrowser();

// Opens the page for one test (see the driver's session).
async function session(t, options) {
	return (await opensession(chromium.browser, t, options)).page;
}

function assertsame(got, want) {
	assert.equal(got.out, want.out);
	assert.equal(got.exit, `exit status ${want.status}`);
	assert.deepEqual(got.written, want.written);
}

const LISTS = "A list is named L1 to L6, or ʟ and 1 to 5 of A to Z, 0 to 9 " +
	"and θ, no digit first.";
const PROGRAMS = "A program is named with 1 to 8 of A to Z, 0 to 9 and θ, no " +
	"digit first.";
const SEND = "Send it with TI Connect CE or TiLP, as any other file.";
const done = (name) => `Done: send ${name} to your calculator.`;
const status = (page) => page.getByRole("status").textContent();

// What a screen reader hears of a row's name box: its description (the
// note and the byte count it points to) and whether it is invalid.
async function described(row) {
	return row.getByRole("textbox").evaluate((input) => ({
		description: input.getAttribute("aria-describedby").split(" ")
			.map((id) => document.getElementById(id))
			.filter((e) => !e.hidden).map((e) => e.textContent).join(" | "),
		invalid: input.getAttribute("aria-invalid") === "true",
	}));
}

// Opens each row's Details that is closed, as a person would.
async function openall(page) {
	const closed = page.getByRole("button", {name: /^Details of /, expanded: false});
	while (await closed.count() > 0)
		await closed.first().click();
}

describe("renaming", () => {
	test("the example and every sample at once, each with its own name",
		async (t) => {
			const page = await session(t);
			const chosen = [example, ...samples()];
			if (chosen.length === 1)
				t.diagnostic("ZIRADA_SAMPLES names no folder: the example only");
			const names = ownnames(chosen);
			await choose(page, chosen);
			assert.match(await status(page),
				new RegExp(`^${chosen.length} files?: (a program|\\d+ programs)[,.]`));
			await choose(page, chosen, names);
			await renameall(page);
			for (const [i, file] of chosen.entries()) {
				const got = await outcome(page, file);
				assertsame(got, consolerename(file, names[i]));
				// A group holds many names: its download keeps its own.
				const name = entriesof(fs.readFileSync(file)).length > 1
					? path.basename(file) : names[i] + path.extname(file);
				assert.equal(got.filename, name);
				assert.equal(got.link, `Download ${name}`);
				assert.equal(got.outcome, done(name));
				assert.equal(got.send, SEND);
			}
			assert.equal(await page.getByRole("status").textContent(),
				`Renamed ${chosen.length} of ${chosen.length}.`);
		});

	// What is typed, what the box then shows, the bytes the program gets,
	// the byte count and note shown while typing, and the download's name.
	// A gated name needs Rename anyway and never gets "Done".
	const cases = [
		{typed: "WORLD", arg: "WORLD", count: "5 bytes", note: "",
			filename: "WORLD.8xp"},
		{typed: "ABCDEFGHIJK", arg: "ABCDEFGH",
			count: "11 bytes: only the first 8 are kept", note: "",
			filename: "ABCDEFGH.8xp"},
		{typed: "θETA", arg: "[ETA", count: "4 bytes", note: "",
			filename: "θETA.8xp"},
		{typed: "ΘΘ", arg: "[[", count: "2 bytes", note: "",
			filename: "θθ.8xp"},
		{typed: "game", box: "GAME", arg: "GAME", count: "4 bytes", note: "",
			filename: "GAME.8xp"},
		{typed: "  GAME ", arg: "GAME", count: "4 bytes", note: "",
			filename: "GAME.8xp"},
		{typed: "MY GAME", arg: "MY GAME", count: "7 bytes", gated: true,
			note: `The calculator cannot take a space after MY. ${PROGRAMS}`,
			filename: "MY GAME.8xp"},
		{typed: "9LIVES", arg: "9LIVES", count: "6 bytes", gated: true,
			note: "The calculator cannot take a digit first, as the 9 in " +
				`9LIVES. ${PROGRAMS}`, filename: "9LIVES.8xp"},
		{typed: "école", box: "ÉCOLE", arg: "ÉCOLE", count: "6 bytes",
			gated: true, note: "The calculator cannot take the É in ÉCOLE. " +
				PROGRAMS, filename: "ÉCOLE.8xp"},
		{typed: "GO😀", arg: "GO😀", count: "6 bytes", gated: true,
			note: `The calculator cannot take the 😀 in GO😀. ${PROGRAMS}`,
			filename: "GO😀.8xp"},
		{typed: "HI/2", arg: "HI/2", count: "4 bytes", gated: true,
			note: `The calculator cannot take the / in HI/2. ${PROGRAMS}`,
			filename: "HI_2.8xp"},
	];
	for (const c of cases)
		test(`the name ${JSON.stringify(c.typed)}`, async (t) => {
			const page = await session(t);
			await choose(page, [example], [c.typed]);
			const row = rowof(page, example);
			assert.equal(await row.getByRole("textbox").inputValue(),
				c.box ?? c.typed);
			assert.equal(await row.locator(".count").textContent(), c.count);
			// The note is read in the row's Details, which say there is
			// one on the row's line.
			const note = row.locator(".note");
			assert.equal(await note.evaluate((e) => e.hidden) ? ""
				: await note.textContent(), c.note);
			assert.equal(await row.locator(".more.flagged").count(),
				c.note === "" ? 0 : 1);
			assert.deepEqual(await described(row), {invalid: c.gated === true,
				description: [c.note, c.count].filter((x) => x).join(" | ")});
			assert.equal(await status(page), "");
			await renameall(page);
			if (c.gated) {
				assert.equal(await row.locator(".outcome").textContent(),
					"Not renamed: the calculator cannot take this name. Change " +
					"it, or press Rename anyway to use it all the same.");
				assert.equal((await outcome(page, example)).written, null);
				assert.equal(await status(page),
					"Renamed 0 of 1; 1 needs Rename anyway.");
				await row.getByRole("button", {name: "Rename anyway: HELLO.8xp"})
					.click();
				await row.getByRole("link").waitFor();
				assert.equal(await status(page), "Renamed HELLO.8xp anyway.");
			} else {
				assert.equal(await status(page), "Renamed 1 of 1.");
			}
			const got = await outcome(page, example);
			assertsame(got, consolerename(example, c.arg));
			assert.equal(got.filename, c.filename);
			assert.equal(got.outcome, c.gated
				? `Renamed anyway to ${c.box ?? c.typed}, in the file ${c.filename}: ` +
					"the calculator may show this name wrongly, or be unable to " +
					"use or delete the program."
				: done(c.filename));
			assert.equal(got.send, c.gated ? null : SEND);
		});

	// Enter in a row's box and the Rename on its line rename that row
	// alone; its download takes the button's place, with the focus, and
	// a name typed again brings the button back. The page's Rename stays.
	test("a row renamed from the row: Enter in its box, or its Rename",
		async (t) => {
			const page = await session(t);
			const [one, two, three] = files(t, {"ONE.8xp": programfile(100, "ONE"),
				"TWO.8xp": programfile(101, "TWO"), "THREE.8xp": programfile(102, "THREE")});
			await choose(page, [one, two, three], ["FIRST", "SECOND", "THIRD"]);
			const focused = () => page.evaluate(() => document.activeElement.textContent);
			const rows = [one, two, three].map((file) => rowof(page, file));
			await rows[0].getByRole("textbox").press("Enter");
			await rows[0].getByRole("link", {name: "Download FIRST.8xp"}).waitFor();
			assert.equal(await focused(), "Download FIRST.8xp");
			assert.equal(await status(page), done("FIRST.8xp"));
			assert.equal(await rows[0].getByRole("button", {name: "Rename ONE.8xp"})
				.count(), 0);
			await rows[1].getByRole("button", {name: "Rename TWO.8xp", exact: true})
				.click();
			await rows[1].getByRole("link", {name: "Download SECOND.8xp"}).waitFor();
			assert.equal(await focused(), "Download SECOND.8xp");
			// The others are left as they were.
			assert.equal(await rows[2].getByRole("link").count(), 0);
			assert.equal(await (await opened(page, three)).locator(".result")
				.evaluate((e) => e.hidden), true);
			for (const [i, [file, name]] of [[one, "FIRST"], [two, "SECOND"]].entries())
				assertsame(await outcome(page, [one, two][i]), consolerename(file, name));
			await page.getByRole("button", {name: "Download all (2 files)"}).waitFor();
			await rows[0].getByRole("textbox").fill("AGAIN");
			await rows[0].getByRole("button", {name: "Rename ONE.8xp"}).waitFor();
			await renameall(page);
			assert.equal(await status(page), "Renamed 3 of 3.");
			assertsame(await outcome(page, one), consolerename(one, "AGAIN"));
			assertsame(await outcome(page, three), consolerename(three, "THIRD"));
		});

	// Rename anyway does its work once: the focus goes to the download
	// and the button is gone, until another name is typed. Enter in a box
	// whose name needs it renames nothing, and opens the row to say why.
	test("Rename anyway: the focus on the download, and the button gone",
		async (t) => {
			const page = await session(t);
			await choose(page, [example], ["MY GAME"]);
			const row = rowof(page, example);
			await row.getByRole("textbox").press("Enter");
			await row.locator(".outcome").filter({hasText: /^Not renamed/}).waitFor();
			assert.equal(await row.locator(".outcome").isVisible(), true);
			assert.equal(await status(page), "Not renamed: the calculator cannot " +
				"take this name. Change it, or press Rename anyway to use it all " +
				"the same.");
			const anyway = row.getByRole("button", {name: "Rename anyway: HELLO.8xp"});
			await anyway.focus();
			await page.keyboard.press("Enter");
			await row.getByRole("link", {name: "Download MY GAME.8xp"}).waitFor();
			assert.equal(await page.evaluate(() => document.activeElement.textContent),
				"Download MY GAME.8xp");
			assert.equal(await anyway.count(), 0);
			assert.equal(await status(page), "Renamed HELLO.8xp anyway.");
			assertsame(await outcome(page, example), consolerename(example, "MY GAME"));
			await row.getByRole("textbox").fill("MY GAME2");
			await anyway.waitFor();
			assert.equal(await row.getByRole("link").count(), 0);
		});

	test("an empty name needs Rename anyway", async (t) => {
		const page = await session(t);
		await choose(page, [example], [" "]);
		const row = rowof(page, example);
		assert.equal(await row.locator(".note").textContent(),
			`The name is empty. ${PROGRAMS}`);
		await renameall(page);
		assert.equal((await outcome(page, example)).written, null);
		assert.equal(await status(page), "Renamed 0 of 1; 1 needs Rename anyway.");
		await row.getByRole("button", {name: "Rename anyway: HELLO.8xp"}).click();
		await row.getByRole("link").waitFor();
		assertsame(await outcome(page, example), consolerename(example, ""));
	});

	test("the name it has: the row says it is unchanged", async (t) => {
		const page = await session(t);
		await choose(page, [example], ["hello"]);
		const row = rowof(page, example);
		assert.equal(await row.locator(".note").textContent(),
			"This is the name it has now: it stays unchanged.");
		await renameall(page);
		const got = await outcome(page, example);
		assertsame(got, consolerename(example, "HELLO"));
		assert.equal(got.outcome, "Done: send HELLO.8xp to your calculator. Its " +
			"name is unchanged.");
		assert.equal(got.send, SEND);
	});

	// Application variables are named by the programs that make them, of
	// any characters that show: GIRL_150 and 00 are names they have.
	// Renamed, they are Done, with a note that their programs find them
	// by name.
	test("an application variable takes its programs' names", async (t) => {
		const [appvar] = files(t, {"GIRL_150.8xv": variablefile(0x15,
			Buffer.from("GIRL_150"), [3, 0, 1, 2, 3])});
		const page = await session(t);
		await choose(page, [appvar]);
		const row = rowof(page, appvar);
		assert.equal(await row.getByRole("textbox").inputValue(), "GIRL_150");
		assert.equal(await row.locator(".note").evaluate((e) => e.hidden), true);
		await row.getByRole("textbox").fill("00");
		assert.deepEqual(await described(row), {invalid: false,
			description: "Programs find an application variable by its name: a " +
				"program that uses this one may not find it under a new name. | " +
				"2 bytes"});
		await renameall(page);
		const got = await outcome(page, appvar);
		assertsame(got, consolerename(appvar, "00"));
		assert.equal(got.outcome, done("00.8xv"));
		await row.getByRole("textbox").fill("été");
		assert.equal(await row.locator(".note").textContent(),
			"The calculator cannot take the é in été. An application variable is " +
			"named with 1 to 8 characters that show: A to Z, a to z, 0 to 9, " +
			"spaces and signs. The programs that use it find it by that name.");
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

	// Each link's address is made when it is first reached, by pointer,
	// focus or click, which every way of opening it starts with; until
	// then it leads to its own row.
	test("the download is a link to the file from the moment it is reached",
		async (t) => {
			const page = await session(t);
			const [other] = files(t, {"ANOTHER.8xp": programfile(110, "ANOTHER")});
			await choose(page, [example, other], ["FIRST", "THIRD"]);
			await renameall(page);
			const row = rowof(page, example);
			const link = row.getByRole("link", {name: "Download FIRST.8xp"});
			const address = () => link.evaluate((a) => ({href: a.href,
				download: a.download, row: a.closest("li").id}));
			let first = await address();
			assert.ok(first.href.endsWith(`#${first.row}`), first.href);
			assert.equal(first.download, "FIRST.8xp");
			await link.focus();
			first = await address();
			assert.match(first.href, /^blob:/);
			// What a middle click, "Save link as" or a long press gets: the
			// address, never left-clicked.
			const [saved] = await Promise.all([
				page.waitForEvent("download"),
				link.click({button: "middle"}),
			]);
			assert.equal(saved.suggestedFilename(), "FIRST.8xp");
			assert.deepEqual(fs.readFileSync(await saved.path()),
				consolerename(example, "FIRST").written);
			// A click with no pointer or focus before it, as assistive
			// technology may give, saves the file all the same.
			const [clicked] = await Promise.all([
				page.waitForEvent("download"),
				rowof(page, other).getByRole("link").evaluate((a) => a.click()),
			]);
			assert.equal(clicked.suggestedFilename(), "THIRD.8xp");
			assert.deepEqual(fs.readFileSync(await clicked.path()),
				consolerename(other, "THIRD").written);
			const third = await rowof(page, other).getByRole("link").getAttribute("href");
			assert.match(third, /^blob:/);
			// A new name takes the old link away, and the status line's
			// outcome with it.
			await page.evaluate(() => {
				window.revoked = [];
				const revoke = URL.revokeObjectURL;
				URL.revokeObjectURL = (url) => {
					window.revoked.push(url);
					revoke.call(URL, url);
				};
			});
			await row.getByRole("textbox").fill("SECOND");
			assert.equal(await row.getByRole("link").count(), 0);
			assert.equal(await status(page), "");
			assert.deepEqual(await page.evaluate(() => window.revoked),
				[first.href]);
			await row.getByRole("textbox").press("Enter");
			await row.getByRole("link", {name: "Download SECOND.8xp"}).waitFor();
			assertsame(await outcome(page, example), consolerename(example, "SECOND"));
			const second = await row.getByRole("link").getAttribute("href");
			// Choosing other files keeps the rows and their links, and says
			// what the new files are, not the last outcome; clearing the
			// list takes the links away.
			await choose(page, [{name: "OTHER.8xp",
				mimeType: "application/octet-stream",
				buffer: programfile(120, "OTHER")}]);
			await page.getByRole("status").filter({hasText: /file/}).waitFor();
			assert.equal(await status(page), "1 file: a program.");
			assert.equal(await row.getByRole("link").getAttribute("href"), second);
			await page.getByRole("button", {name: "Clear the list"}).click();
			assert.deepEqual(await page.evaluate(() => window.revoked),
				[first.href, second, third]);
		});

	test("a file of tens of MiB: damaged by its size, renamed anyway",
		async (t) => {
			const page = await session(t);
			const bytes = Buffer.alloc(32 * 1024 * 1024);
			fs.readFileSync(example).copy(bytes);
			for (let i = 90; i < bytes.length; i++)
				bytes[i] = i * 7 & 0xff;
			const [big] = files(t, {"BIG.8xp": bytes});
			await choose(page, [big], ["BIG"]);
			const row = await opened(page, big);
			assert.match(await row.locator(".what").textContent(),
				/Damaged: its length does not match its size/);
			await row.getByRole("button", {name: "Rename anyway: BIG.8xp"}).click();
			await row.getByRole("link").waitFor();
			assertsame(await outcome(page, big), consolerename(big, "BIG"));
		});

	test("a file too large for the page: a message, not a frozen page",
		async (t) => {
			const page = await session(t);
			const dir = tempdir();
			t.after(() => fs.rmSync(dir, {recursive: true}));
			const large = path.join(dir, "LARGE.8xp");
			fs.closeSync(fs.openSync(large, "w"));
			fs.truncateSync(large, 300 * 1024 * 1024);
			await page.getByLabel("Program files").setInputFiles(large);
			const row = await opened(page, large);
			await row.locator(".kind").filter({hasText: "Could not be read"}).waitFor();
			assert.match(await row.locator(".what").textContent(), /too large/);
			await renameall(page);
			assert.equal((await outcome(page, large)).written, null);
		});

	test("200 files at once, in one click, and in one ZIP", async (t) => {
		const page = await session(t);
		const made = {};
		for (let i = 0; i < 200; i++)
			made[`P${i}.8xp`] = i % 4 === 3
				? programfile(200, `P${i}`).subarray(0, 150) // cut short
				: programfile(100 + i, `P${i}`);
		const chosen = files(t, made);
		await choose(page, chosen);
		await page.getByRole("status").filter({hasText: /^200 files/}).waitFor();
		assert.equal(await status(page), "200 files: 150 programs, 50 are damaged.");
		await renameall(page);
		assert.equal(await status(page),
			"Renamed 150 of 200; 50 need Rename anyway.");
		for (const i of [0, 1, 198])
			assertsame(await outcome(page, chosen[i]),
				consolerename(chosen[i], `P${i}`));
		const renamed = chosen.filter((_, i) => i % 4 !== 3);
		const zipped = await zipall(page, 150);
		const written = consolefiles(renamed.map((file) =>
			[file, path.basename(file, ".8xp")]));
		assert.deepEqual(zipped.members.map((m) => [m.name, m.bytes]),
			renamed.map((file, i) => [path.basename(file), written[i]]));
	});

	test("runs that failed before leave nothing behind", async (t) => {
		const page = await session(t);
		// The page offers no rename of a file too short for one, so the
		// program is asked directly, and stops at once: more runs than
		// a process has file descriptors.
		const short = [...programfile(200).subarray(0, 60)];
		const said = await page.evaluate(async (short) => {
			const bytes = Uint8Array.from(short);
			let ran;
			for (let i = 0; i < 4100; i++)
				ran = await program.rename(bytes, [0x58, 0, 0, 0, 0, 0, 0, 0]);
			return ran.text;
		}, short);
		assert.equal(said, "Error: input file is too short\n\n");
		await choose(page, [example], ["AFTER"]);
		await renameall(page);
		assertsame(await outcome(page, example), consolerename(example, "AFTER"));
	});
});

const counted = (bytes) => [...le16(bytes.length), ...bytes];
const REAL = [0, 0x80, 0x10, 1, 2, 3, 4, 5, 6];
const COMPLEX = [0x0c, 0x80, 0x10, 1, 2, 3, 4, 5, 6, 0x0c, 0x7f, 0x20, 0, 0, 0, 0, 0, 0];

// A variable of every type a group object holds, with its name as the
// group holds it, its name field in a file, how the page lists it and
// the ending of a file of it.
const GROUPABLE = [
	[0x00, "A\0\0", "A", [...REAL], "A number: A", ".8xn"],
	[0x01, "\x03\x5d\x00\x00", "\x5d\x00", [1, 0, ...REAL], "A list: L1", ".8xl"],
	[0x01, "\x04\x5dAB\x00", "\x5dAB", [1, 0, ...REAL], "A list: ʟAB", ".8xl"],
	[0x02, "\x5c\x00\x00", "\x5c\x00", [1, 2, ...REAL, ...REAL], "A matrix: [A]", ".8xm"],
	[0x03, "\x5e\x10\x00", "\x5e\x10", counted([0x31, 0x70, 0x58]), "An equation: Y1", ".8xy"],
	[0x04, "\xaa\x00\x00", "\xaa\x00", counted([0x48, 0x49]), "A string: Str1", ".8xs"],
	[0x05, "\x04PROG", "PROG", counted([0xde, 0x2a, 0x48, 0x2a]), "A program: PROG", ".8xp"],
	[0x06, "\x03SEC", "SEC", counted([0x31]), "A protected program: SEC", ".8xp"],
	[0x07, "\x60\x00\x00", "\x60\x00", counted(new Array(756).fill(0x0f)), "A picture: Pic1", ".8xi"],
	[0x08, "\x61\x00\x00", "\x61\x00", counted(new Array(40).fill(1)), "A graph database: GDB1", ".8xd"],
	[0x0b, "\x5e\x41\x00", "\x5e\x41", counted([0x32]), "An equation: r2", ".8xy"],
	[0x0c, "Z\0\0", "Z", [...COMPLEX], "A number: Z", ".8xc"],
	[0x0d, "\x03\x5d\x01\x00", "\x5d\x01", [1, 0, ...COMPLEX], "A list: L2", ".8xl"],
	[0x0f, "\0\0\0", "", counted(new Array(208).fill(0)), "The window settings: Window", ".8xw"],
	[0x10, "\0\0\0", "", counted(new Array(208).fill(1)), "Saved window settings: RclWindw", ".8xz"],
	[0x11, "\0\0\0", "", counted(new Array(19).fill(2)), "The table settings: TblSet", ".8xt"],
	[0x15, "\x08GIRL_150", "GIRL_150", counted([1, 2, 3]), "An application variable: GIRL_150", ".8xv"],
	[0x17, "\x03SUB", "SUB", counted([9, 0, ...grouped({type: 0, held: [0x42, 0, 0],
		data: REAL})]), "A group: SUB", ".8xg"],
	[0x18, "B\0\0", "B", [...REAL], "A number: B", ".8xn"],
	[0x19, "C\0\0", "C", [...REAL], "A variable: C", ".8xn"],
	[0x1a, "\x3c\x00\x00", "\x3c\x00", counted(new Array(22245).fill(3)), "An image: Image1", ".8ca"],
	[0x1b, "D\0\0", "D", [...COMPLEX], "A number: D", ".8xc"],
	[0x1c, "E\0\0", "E", [...REAL], "A number: E", ".8xn"],
	[0x1d, "F\0\0", "F", [...COMPLEX], "A number: F", ".8xc"],
	[0x1e, "G\0\0", "G", [...COMPLEX], "A number: G", ".8xc"],
	[0x1f, "H\0\0", "H", [...COMPLEX], "A number: H", ".8xc"],
	[0x20, "I\0\0", "I", [...REAL], "A number: I", ".8xn"],
	[0x21, "J\0\0", "J", [...REAL], "A number: J", ".8xn"],
	// Flags in the type byte's top bits; a version and an archive byte.
	[0x45, "\x07FLAGGED", "FLAGGED", counted([0x31]), "A program: FLAGGED", ".8xp", 6, 0x80],
].map(([type, held, field, data, listed, ending, version = 0, archive = 0]) => ({
	type, held: Buffer.from(held, "latin1"), field: Buffer.from(field, "latin1"),
	data, listed, ending, version, archive}));

// ABC.8xg's variables, where their data lies in it: r1 and the window
// settings, of version 6.
const ABC = [
	{type: 0x03, field: [0x5e, 0x40], from: 0x53, to: 0x59, ending: ".8xy",
		listed: "An equation: r1"},
	{type: 0x0f, field: [], from: 0x62, to: 0x134, version: 6, ending: ".8xw",
		listed: "The window settings: Window"},
];

// An entry's name field up to its first zero, as the console program is
// given it.
function nameof(entry) {
	const field = entry.subarray(5, 13);
	const end = field.indexOf(0);
	return end < 0 ? field : field.subarray(0, end);
}

// The console program's files for many renames, each [source, name], run
// one after the other from one python3, each name passed as its bytes.
function consolefiles(renames) {
	const dir = tempdir();
	const run = spawnSync("python3", ["-c",
		"import os, subprocess, sys\n" +
		"for i, (src, name) in enumerate(zip(sys.argv[3::2], sys.argv[4::2])):\n" +
		"    subprocess.run([sys.argv[1], src, os.path.join(sys.argv[2], str(i)), " +
		"bytes.fromhex(name)], stdout=subprocess.DEVNULL)",
		console_, dir, ...renames.flatMap(([source, name]) =>
			[source, Buffer.from(name).toString("hex")])]);
	assert.equal(run.status, 0, run.stderr.toString());
	const written = renames.map((_, i) => fs.readFileSync(path.join(dir, `${i}`)));
	fs.rmSync(dir, {recursive: true});
	return written;
}

// The ZIP that Download all gives (see readzip), with its name and bytes.
async function zipall(page, n) {
	const all = page.getByRole("button", {name: `Download all (${n} files)`});
	const [download] = await Promise.all([page.waitForEvent("download"),
		all.click()]);
	const file = await download.path();
	return {filename: download.suggestedFilename(), bytes: fs.readFileSync(file),
		members: readzip(file)};
}

describe("knowing each file", () => {
	const hello = [...fs.readFileSync(example).subarray(74, 88)];
	const flash = Buffer.concat([Buffer.from("**TIFL**"), Buffer.alloc(41),
		Buffer.from([0x24]), Buffer.from(":0200000200FFFF\r\n:00000001FF\r\n")]);
	const png = Buffer.concat([Buffer.from("\x89PNG\r\n\x1a\n", "latin1"),
		Buffer.alloc(100, 7)]);
	const ti86 = Buffer.concat([Buffer.from("**TI86**"), fs.readFileSync(example)
		.subarray(8)]);

	test("files that are not TI-83 family variable files get no rename",
		async (t) => {
			const page = await session(t);
			// (A ZIP archive is opened: see "ZIP archives".)
			const said = {
				"APP.8xk": "APP.8xk is a flash application: this page renames " +
					"programs and other variables only.",
				"PICTURE.8xp": "PICTURE.8xp is a PNG picture, not a calculator " +
					"file.",
				"PHOTO.8xp": "PHOTO.8xp is a JPEG photo or picture, not a " +
					"calculator file.",
				"WORKSHEET.8xp": "WORKSHEET.8xp is a PDF document, not a " +
					"calculator file.",
				"NOTES.8xp": "NOTES.8xp is plain text, not a calculator file.",
				"EMPTY.8xp": "EMPTY.8xp is empty: it holds nothing to rename.",
				"NOISE.8xp": "NOISE.8xp is not a calculator file.",
				"OLD.86p": "OLD.86p is a file for a TI-86: this page renames " +
					"files of the TI-83 and TI-84 only.",
				"MATH.v2p": "MATH.v2p is a file for a Voyage 200: this page " +
					"renames files of the TI-83 and TI-84 only.",
			};
			const chosen = [...files(t, {"APP.8xk": flash, "PICTURE.8xp": png,
				"PHOTO.8xp": Buffer.from("\xff\xd8\xff\xe0\x00\x10JFIF", "latin1"),
				"WORKSHEET.8xp": Buffer.from("%PDF-1.4\n%\xe2\xe3\n", "latin1"),
				"NOTES.8xp": Buffer.from("Disp \"HI\"\r\n".repeat(20)),
				"EMPTY.8xp": Buffer.alloc(0),
				"NOISE.8xp": Buffer.from([0, 1, 2, 3, 255, 254]),
				"OLD.86p": ti86, "MATH.v2p": Buffer.concat([Buffer.from("**V200**"),
					Buffer.alloc(80)])})];
			await choose(page, chosen);
			assert.equal(await status(page), "9 files: 3 cannot be renamed " +
				"here, 6 are not calculator files.");
			for (const file of chosen) {
				const row = await opened(page, file);
				assert.equal(await row.locator(".what").textContent(),
					said[path.basename(file)]);
				assert.equal(await row.getByRole("textbox").count(), 0);
			}
			await renameall(page);
			assert.equal(await status(page), "Renamed 0 of 0. 6 are not " +
				"calculator files. 3 cannot be renamed here.");
			for (const file of chosen) {
				const row = rowof(page, file);
				assert.equal(await row.getByRole("link").count(), 0);
				assert.equal(await rowbuttons(row).count(), 0);
			}
		});

	test("a backup of a TI-83's memory holds no name to change", async (t) => {
		const page = await session(t);
		const [file] = files(t, {"BACKUP.83b": backupfile()});
		await choose(page, [file]);
		const row = await opened(page, file);
		assert.equal(await row.locator(".what").textContent(),
			"A backup of a TI-83's memory. It holds no name to change, so it " +
			"cannot be renamed.");
		assert.equal(await status(page), "1 file: a backup.");
		assert.equal(await row.getByRole("textbox").count(), 0);
		await renameall(page);
		assert.equal(await status(page),
			"Renamed 0 of 0. 1 is a backup, with no name to change.");
		assert.equal(await row.getByRole("link").count(), 0);
		assert.equal(await rowbuttons(row).count(), 0);
	});

	test("other link programs' bytes after the signature: intact all the same",
		async (t) => {
			const page = await session(t);
			const bytes = fs.readFileSync(example);
			const made = {};
			for (const [name, after] of [["ONEA0C.8xp", [0x1a, 0x0c]],
				["ZEROS.8xp", [0, 0]]]) {
				made[name] = Buffer.from(bytes);
				made[name].set(after, 8);
			}
			const chosen = files(t, made);
			await choose(page, chosen, ["OTHER", "ZEROS"]);
			await renameall(page);
			for (const [i, file] of chosen.entries()) {
				assert.equal(await (await opened(page, file)).locator(".what").textContent(),
					"A program.");
				const got = await outcome(page, file);
				assertsame(got, consolerename(file, ["OTHER", "ZEROS"][i]));
				assert.equal(got.outcome, done(`${["OTHER", "ZEROS"][i]}.8xp`));
			}
		});

	test("a damaged file is renamed only anyway, and never called Done",
		async (t) => {
			const bytes = fs.readFileSync(example);
			const flipped = Buffer.from(bytes);
			flipped[80] ^= 0x10;
			const page = await session(t);
			const chosen = files(t, {"FLIPPED.8xp": flipped,
				"CUT.8xp": bytes.subarray(0, 80)});
			await choose(page, chosen);
			assert.equal(await status(page), "2 files: 2 are damaged.");
			await choose(page, chosen, ["FIXED", "CUT"]);
			const expected = {
				"FLIPPED.8xp": "A program. Damaged: its checksum does not match: " +
					"it was changed or cut short after it was made.",
				"CUT.8xp": "A program. Damaged: its length does not match its " +
					"size: it was cut short or changed after it was made.",
			};
			for (const file of chosen)
				assert.equal(await (await opened(page, file)).locator(".what").textContent(),
					expected[path.basename(file)]);
			await renameall(page);
			assert.equal(await status(page), "Renamed 0 of 2; 2 need Rename anyway.");
			const row = rowof(page, chosen[0]);
			assert.equal(await row.locator(".outcome").textContent(),
				"Not renamed: this file is damaged. Press Rename anyway to rename " +
				"it all the same.");
			assert.equal(await row.getByRole("link").count(), 0);
			await row.getByRole("button", {name: "Rename anyway: FLIPPED.8xp"}).click();
			await row.getByRole("link").waitFor();
			const got = await outcome(page, chosen[0]);
			assertsame(got, consolerename(chosen[0], "FIXED"));
			assert.equal(got.outcome, "Renamed anyway to FIXED, in the file FIXED.8xp. The new checksum " +
				"hides damage that was already there: link programs will no longer " +
				"see that the file is damaged, and the calculator may take it and " +
				"then fail.");
			assert.equal(got.send, null);
		});

	test("a file too short to rename, or of no variable at all, offers no " +
		"rename", async (t) => {
		const page = await session(t);
		const program = programfile(200);
		const empty = Buffer.concat([program.subarray(0, 53), Buffer.from([0, 0, 0, 0])]);
		const chosen = files(t, {"SHORT.8xp": program.subarray(0, 69),
			"EMPTY.8xp": empty, "HELLO.8xp": fs.readFileSync(example)});
		await choose(page, chosen);
		const said = {
			"SHORT.8xp": "Damaged: it is too short to hold a variable, so it cannot " +
				"be renamed. It was cut short after it was made.",
			"EMPTY.8xp": "It holds no variable at all: there is nothing in it to " +
				"rename.",
		};
		for (const [name, what] of Object.entries(said)) {
			const row = await opened(page, name);
			assert.equal(await row.locator(".what").textContent(), what);
			assert.equal(await row.getByRole("textbox").count(), 0);
			assert.equal(await rowbuttons(row).count(), 0);
		}
		assert.deepEqual(await page.locator(".kind").allTextContents(),
			["A program, damaged", "Holds no variable", "A program"]);
		await renameall(page);
		assert.equal(await status(page),
			"Renamed 1 of 1. 2 hold nothing that can be renamed.");
		for (const name of Object.keys(said))
			assert.equal(await rowbuttons(rowof(page, name)).count(), 0);
	});

	test("a group: only its first variable is renamed", async (t) => {
		const one = variablefile(5, Buffer.from("FIRST"), [2, 0, ...hello.slice(0, 2)]);
		const two = variablefile(5, Buffer.from("SECOND"), [1, 0, 0x31]);
		const group = withentries(one, [one, two].flatMap(entriesof));
		const page = await session(t);
		const [file] = files(t, {"GROUP.8xg": group});
		await choose(page, [file], ["NEWFIRST"]);
		assert.equal(await (await opened(page, file)).locator(".what").textContent(),
			"A group of 2 variables: only the first, FIRST, is renamed.");
		await renameall(page);
		assertsame(await outcome(page, file), consolerename(file, "NEWFIRST"));
	});

	// A file of each token-named type: the name it starts with, a name of
	// its own spelling (as typed, and as the calculator shows it) and the
	// bytes that gives, and one it cannot have.
	const types = [
		{what: "a string", type: 0x04, field: [0xaa, 0x00], now: "Str1",
			typed: "Str0", bytes: [0xaa, 0x09], wrong: "MYSTR",
			note: "A string is named Str1 to Str9 or Str0."},
		{what: "a list", type: 0x01, field: [0x5d, 0x00], now: "L1",
			typed: "L₂", shown: "L2", bytes: [0x5d, 0x01], wrong: "TOOLONG",
			note: LISTS},
		{what: "a named list", type: 0x01, field: [0x5d, 0x41, 0x42, 0x43],
			now: "ʟABC", typed: "ʟXYZ", bytes: [0x5d, 0x58, 0x59, 0x5a],
			wrong: "1A", note: LISTS},
		{what: "the IDList", type: 0x01, field: [0x5d, 0x40], now: "IDList",
			typed: "L1", bytes: [0x5d, 0x00], wrong: null},
		{what: "a matrix", type: 0x02, field: [0x5c, 0x01], now: "[B]",
			typed: "[J]", bytes: [0x5c, 0x09], wrong: "[K]",
			note: "A matrix is named [A] to [J]."},
		{what: "an equation", type: 0x03, field: [0x5e, 0x10], now: "Y1",
			typed: "X₁ᴛ", shown: "X1T", bytes: [0x5e, 0x20], wrong: "Y10",
			note: "An equation is named Y1 to Y9 or Y0, X1T to X6T, Y1T to " +
				"Y6T, r1 to r6, u, v or w."},
		{what: "a polar equation", type: 0x03, field: [0x5e, 0x10], now: "Y1",
			typed: "r₁", shown: "r1", bytes: [0x5e, 0x40], wrong: null},
		{what: "a picture", type: 0x07, field: [0x60, 0x00], now: "Pic1",
			typed: "Pic0", bytes: [0x60, 0x09], wrong: "MYPIC",
			note: "A picture is named Pic1 to Pic9 or Pic0."},
		{what: "a TI-84 Plus CE image", type: 0x1a, field: [0x3c, 0x00],
			now: "Image1", typed: "image2", shown: "Image2", bytes: [0x3c, 0x01],
			wrong: "A", note: "An image is named Image1 to Image9 or Image0.",
			kind: "An image.", ending: ".8ca"},
		{what: "a graph database", type: 0x08, field: [0x61, 0x02], now: "GDB3",
			typed: "GDB9", bytes: [0x61, 0x08], wrong: "GDB",
			note: "A graph database is named GDB1 to GDB9 or GDB0."},
		{what: "a number", type: 0x00, field: [0x5b], now: "θ", typed: "Z",
			bytes: [0x5a], wrong: "AB",
			note: "A number is named with one letter, A to Z or θ."},
		{what: "a program named θ…", type: 0x05, field: [0x5b, 0x45], now: "θE",
			typed: "θETA", bytes: [0x5b, 0x45, 0x54, 0x41], wrong: null},
		{what: "an application variable", type: 0x15,
			field: [...Buffer.from("TICSfile")], now: "TICSfile",
			typed: "LibLoad", bytes: [...Buffer.from("LibLoad")], wrong: "Libé",
			note: "The calculator cannot take the é in Libé. An application " +
				"variable is named with 1 to 8 characters that show: A to Z, a to " +
				"z, 0 to 9, spaces and signs. The programs that use it find it by " +
				"that name.",
			fine: "Programs find an application variable by its name: a program " +
				"that uses this one may not find it under a new name."},
	];
	for (const c of types)
		test(`${c.what} starts as ${c.now}, and takes names its type can have`,
			async (t) => {
				const page = await session(t);
				const ending = c.ending ?? ".8xv";
				const [file] = files(t, {[`VAR${ending}`]: variablefile(c.type,
					c.field, [1, 0, 0x20])});
				await choose(page, [file]);
				const row = await opened(page, file);
				const field = row.getByRole("textbox");
				if (c.kind)
					assert.equal(await row.locator(".what").textContent(), c.kind);
				assert.equal(await row.locator(".now").textContent(), c.now);
				assert.equal(await field.inputValue(), c.now);
				assert.equal(await row.locator(".note").evaluate((e) => e.hidden), true);
				if (c.wrong !== null) {
					await field.fill(c.wrong);
					assert.equal(await row.locator(".note").textContent(), c.note);
					assert.equal((await described(row)).invalid, true);
					await renameall(page);
					assert.equal((await outcome(page, file)).written, null);
				}
				await field.fill(c.typed);
				const note = row.locator(".note");
				assert.equal(await note.evaluate((e) => e.hidden) ? ""
					: await note.textContent(), c.fine ?? "");
				assert.equal((await described(row)).invalid, false);
				// Counted as the bytes the field will hold: "Pic0" is 2.
				assert.equal(await row.locator(".count").textContent(),
					c.bytes.length === 1 ? "1 byte" : `${c.bytes.length} bytes`);
				await renameall(page);
				const got = await outcome(page, file);
				// A shell passes no zero byte: the name's bytes up to it,
				// which the program pads with zeros.
				const end = c.bytes.indexOf(0);
				assertsame(got, consolerename(file,
					Buffer.from(end < 0 ? c.bytes : c.bytes.slice(0, end))));
				assert.deepEqual([...got.written.subarray(60, 68)],
					[...c.bytes, 0, 0, 0, 0, 0, 0, 0, 0].slice(0, 8));
				const name = (c.shown ?? c.typed) + ending;
				assert.equal(got.filename, name);
				assert.equal(got.outcome, done(name));
			});

	test("a name of bytes no character stands for: shown as such, and gated",
		async (t) => {
			const page = await session(t);
			const [file, list] = files(t, {
				"ODD.8xp": variablefile(5, [1, 0x41, 0x42],
					[...fs.readFileSync(example).subarray(72, 88)]),
				// A named list stored without its 5D: shown as ʟI, no �.
				"ODD.8xl": variablefile(1, [0x49, 0x00], [0, 0]),
			});
			await choose(page, [file, list]);
			assert.equal(await (await opened(page, list)).locator(".now").textContent(), "ʟI");
			assert.equal(await rowof(page, list).locator(".note").textContent(),
				`Its name now is not stored as the calculator would write it. ${LISTS}`);
			const row = await opened(page, file);
			assert.equal(await row.locator(".now").textContent(), "\ufffdAB");
			assert.equal(await row.getByRole("textbox").inputValue(), "\ufffdAB");
			assert.equal(await row.locator(".note").textContent(), "Its name now " +
				"holds bytes that no character stands for (shown as \ufffd). " +
				PROGRAMS);
			await renameall(page);
			assert.equal(await status(page), "Renamed 0 of 2; 2 need Rename anyway.");
			await row.getByRole("button", {name: "Rename anyway: ODD.8xp"}).click();
			await row.getByRole("link").waitFor();
			const got = await outcome(page, file);
			assertsame(got, consolerename(file, Buffer.from([1, 0x41, 0x42])));
			assert.equal(got.filename, "\ufffdAB.8xp");
			// Typed anew, it is a name like any other.
			await row.getByRole("textbox").fill("ODD");
			assert.equal(await row.locator(".note").evaluate((e) => e.hidden), true);
		});

	test("the window and table settings keep their one name", async (t) => {
		const page = await session(t);
		const chosen = files(t, {
			"WINDOW.8xw": variablefile(0x0f, [...Buffer.from("Window")], [1, 0, 0]),
			"TABLE.8xt": variablefile(0x11, [...Buffer.from("TblSet")], [1, 0, 0]),
		});
		await choose(page, chosen);
		const said = {
			"WINDOW.8xw": ["Window", "The window settings are always named " +
				"Window, and keep that name."],
			"TABLE.8xt": ["TblSet", "The table settings are always named " +
				"TblSet, and keep that name."],
		};
		assert.equal(await status(page), "2 files: the window settings, the " +
			"table settings.");
		for (const file of chosen) {
			const row = await opened(page, file);
			const [now, what] = said[path.basename(file)];
			assert.equal(await row.locator(".now").textContent(), now);
			assert.equal(await row.locator(".what").textContent(), what);
			assert.equal(await row.getByRole("textbox").count(), 0);
		}
		await renameall(page);
		assert.equal(await status(page),
			"Renamed 0 of 0. 2 keep their one name.");
		// Each is given back as it is, to send beside the renamed files.
		for (const file of chosen) {
			const row = rowof(page, file);
			assert.equal(await rowbuttons(row).count(), 0);
			const [saved] = await Promise.all([page.waitForEvent("download"),
				row.getByRole("link", {name: `Download ${path.basename(file)}`}).click()]);
			assert.deepEqual(fs.readFileSync(await saved.path()), fs.readFileSync(file));
		}
	});
});

describe("many files and groups", () => {
	const hello = fs.readFileSync(example);
	const clearing = (page) => page.getByRole("dialog");

	test("the list grows, and a file is in it once: by its bytes, whatever " +
		"its name or date", async (t) => {
		const page = await session(t);
		const [one, two, copy] = files(t, {"ONE.8xp": hello,
			"TWO.8xp": programfile(120, "TWO"), "COPY.8xp": hello});
		// Two files of one name, size and date, one byte apart, as files
		// taken out of one ZIP are.
		const [same] = files(t, {"SAME.8xp": programfile(150, "SAMEA")});
		const [other] = files(t, {"SAME.8xp": programfile(150, "SAMEB")});
		const date = new Date(2020, 0, 1);
		for (const file of [same, other])
			fs.utimesSync(file, date, date);
		await choose(page, [one, two], [null, "TWO"]);
		await page.getByLabel("Program files").setInputFiles([two, copy]);
		await page.getByRole("status").filter({hasText: /already/}).waitFor();
		assert.equal(await status(page), "Those 2 files are already in the list.");
		assert.deepEqual(await page.locator(".row .file").allTextContents(),
			["ONE.8xp", "TWO.8xp"]);
		assert.equal(await rowof(page, two).getByRole("textbox").inputValue(),
			"TWO");
		await choose(page, [same]);
		await page.getByLabel("Program files").setInputFiles([other, copy]);
		await page.getByRole("status").filter({hasText: /already/}).waitFor();
		assert.equal(await status(page),
			"1 file: a program. 1 was already in the list.");
		await openall(page);
		assert.deepEqual(await page.locator(".row .now").allTextContents(),
			["HELLO", "TWO", "SAMEA", "SAMEB"]);
	});

	test("Clear and leaving the page ask first whenever work would be lost, " +
		"and say how much of each kind", async (t) => {
		const page = await session(t);
		const [one, two, three] = files(t, {"ONE.8xp": hello,
			"TWO.8xp": programfile(120, "TWO"), "THREE.8xp": programfile(130, "THREE")});
		const clear = page.getByRole("button", {name: "Clear the list"});
		const asked = async (said) => {
			assert.equal(await page.evaluate(asksbeforeleaving), said !== null);
			await clear.click();
			if (said === null) {
				assert.equal(await clearing(page).isVisible(), false);
				return;
			}
			assert.equal(await clearing(page).locator("p").textContent(), said);
			await clearing(page).getByRole("button", {name: "Keep the list"}).click();
		};
		// Nothing typed, nothing renamed: nothing to lose, no question.
		await choose(page, [one, two, three]);
		assert.equal(await page.evaluate(asksbeforeleaving), false);
		// Names typed and not renamed.
		await choose(page, [one, two, three], ["ONE", "TWO2", "THREE3"]);
		await asked("3 names were typed and not yet renamed. Clear the list " +
			"all the same?");
		assert.equal(await page.locator(".row").count(), 3);
		// Renamed, none downloaded.
		await renameall(page);
		await asked("3 renamed files were not downloaded. Clear the list all " +
			"the same?");
		// One downloaded, one typed anew: each kind counted.
		assertsame(await outcome(page, one), consolerename(one, "ONE"));
		await rowof(page, three).getByRole("textbox").fill("THREE4");
		await asked("1 renamed file was not downloaded. 1 name was typed and " +
			"not yet renamed. Clear the list all the same?");
		// The browser's own question, on closing the tab.
		const question = page.waitForEvent("dialog");
		await page.close({runBeforeUnload: true});
		const dialog = await question;
		assert.equal(dialog.type(), "beforeunload");
		await dialog.dismiss();
		assert.equal(page.isClosed(), false);
		// All downloaded together: nothing is lost by clearing.
		await renameall(page);
		await zipall(page, 3);
		await asked(null);
		await page.getByRole("status").filter({hasText: /^The list is empty/})
			.waitFor();
		assert.equal(await page.locator(".row").count(), 0);
		assert.equal(await clear.isVisible(), false);
		assert.equal(await page.evaluate(asksbeforeleaving), false);
		// And when cleared anyway, the list is empty.
		await choose(page, [one], ["GONE"]);
		await clear.click();
		await clearing(page).getByRole("button", {name: "Clear the list"}).click();
		await page.getByRole("status").filter({hasText: /^The list is empty/})
			.waitFor();
		assert.equal(await status(page), "The list is empty: choose program files.");
		assert.equal(await page.locator(".row").count(), 0);
	});

	test("3 files renamed, then downloaded as one ZIP of what the console " +
		"program writes", async (t) => {
		const page = await session(t);
		const chosen = files(t, {"ONE.8xp": hello, "TWO.8xp": programfile(200, "TWO"),
			"THREE.8xp": programfile(300, "OTHER")});
		const names = ["WORLD", "θETA", "GAME"];
		await choose(page, chosen, names);
		const all = page.getByRole("button", {name: /^Download all/});
		assert.equal(await all.isVisible(), false);
		await renameall(page);
		const zipped = await zipall(page, 3);
		assert.equal(zipped.filename, "renamed.zip");
		assert.equal(await status(page), "renamed.zip holds 3 files.");
		const written = consolefiles(chosen.map((file, i) =>
			[file, names[i].replace("θ", "[")]));
		assert.deepEqual(zipped.members, ["WORLD.8xp", "θETA.8xp", "GAME.8xp"]
			.map((name, i) => ({name, utf8: true, time: [1980, 1, 1, 0, 0, 0],
				bytes: written[i]})));
		// The same files and names give the same archive.
		assert.deepEqual((await zipall(page, 3)).bytes, zipped.bytes);
		// Downloaded together, nothing is lost by clearing.
		await page.getByRole("button", {name: "Clear the list"}).click();
		assert.equal(await page.locator(".row").count(), 0);
	});

	test("two rows that give the calculator one name both say so, and the " +
		"ZIP keeps both", async (t) => {
		const page = await session(t);
		const [a, b] = files(t, {"A.8xp": hello, "B.8xp": programfile(120, "B")});
		await choose(page, [a, b], ["GAME", "game"]);
		const said = "The calculator keeps only one of the 2 GAME programs: " +
			"A.8xp and B.8xp give it the same name.";
		for (const file of [a, b]) {
			assert.equal(await rowof(page, file).locator(".clash").textContent(),
				said);
			assert.deepEqual(await described(rowof(page, file)),
				{description: `${said} | 4 bytes`, invalid: false});
		}
		await renameall(page);
		assert.equal(await status(page), "Renamed 2 of 2; 2 share their names " +
			"on the calculator with other files.");
		const zipped = await zipall(page, 2);
		assert.deepEqual(zipped.members.map((m) => m.name),
			["GAME.8xp", "GAME (2).8xp"]);
		await rowof(page, b).getByRole("textbox").fill("OTHER");
		for (const file of [a, b])
			assert.equal(await rowof(page, file).locator(".clash").evaluate((e) => e.hidden),
				true);
	});

	// Every member unpacks as itself on Windows, macOS and Linux: a device's
	// name marked, in the row's own download too; names that are one in a
	// folder that ignores letter case and Unicode's forms, as the browser
	// knows them (NFC and full case folding), numbered.
	test("the ZIP names every file as it unpacks on any system", async (t) => {
		const pairs = [["Άλφα", "άλφα"], ["Școală", "școală"], ["ＡＢ", "ａｂ"],
			["\u00e9", "e\u0301"], ["STRASSE", "straße"], ["ΣΟΦΟΣ", "σοφος"]];
		const typed = pairs.flat();
		const appvars = files(t, Object.fromEntries(typed.map((_, i) =>
			[`V${i}.8xv`, variablefile(0x15, Buffer.from("DATA"), [1, 0, i])])));
		const programs = files(t, {"P1.8xp": programfile(300, "ONE"),
			"P2.8xp": programfile(300, "TWO")});
		const page = await session(t);
		await choose(page, [...programs, ...appvars], ["CON", "con", ...typed]);
		await renameall(page);
		for (const file of appvars) {
			const row = rowof(page, file);
			const anyway = row.getByRole("button",
				{name: `Rename anyway: ${path.basename(file)}`});
			if (await anyway.isVisible()) {
				await anyway.click();
				await row.getByRole("link").waitFor();
			}
		}
		for (const file of programs)
			assert.equal((await outcome(page, file)).filename, "CON_.8xp");
		const zipped = await zipall(page, programs.length + appvars.length);
		assert.deepEqual(zipped.members.map((m) => m.name), ["CON_.8xp",
			"CON_ (2).8xp", ...pairs.flatMap(([a, b]) => [`${a}.8xv`, `${b} (2).8xv`])]);
	});

	// Each group in the samples, and ones made here: its variables listed,
	// then split, each part a file of its own that renames as the console
	// program renames that variable alone. ABC.8xg, as TI Connect CE
	// writes groups, holds one variable of the group type, whose data
	// holds the grouped variables (r1 and the window settings); so do
	// the group objects made here, of every type a group holds. A file of
	// one variable of another type is not split, since its one part is
	// itself; a group object that cannot all be read lists what can.
	test("every group listed and split, and its parts renamed", async (t) => {
		const one = variablefile(5, Buffer.from("FIRST"), [1, 0, 0x31]);
		const two = variablefile(0x15, Buffer.from("Data"), [2, 0, 1, 2]);
		const made = withentries(one, [one, two].flatMap(entriesof));
		const broken = Buffer.from(made);
		broken[broken.length - 1] ^= 1;
		const every = groupobject(GROUPABLE);
		const cut = groupobject(GROUPABLE.slice(0, 2), 1);
		const [group, damaged, object, unread] = files(t, {"MADE.8xg": made,
			"BROKEN.8xg": broken, "EVERY.8xg": every, "CUT.8xg": cut});
		const abc = samples().find((file) => path.basename(file) === "ABC.8xg");
		const groups = [group, object, ...samples().filter((file) =>
			entriesof(fs.readFileSync(file)).length > 1 || file === abc)];
		if (!abc)
			t.diagnostic("ZIRADA_SAMPLES names no folder: the groups made here only");
		const page = await session(t);
		await choose(page, [...groups, damaged, unread]);
		const broke = await opened(page, damaged);
		assert.equal(await broke.locator(".entries").isVisible(), false);
		assert.equal(await broke.getByRole("button", {name: /^Split/}).count(), 0);
		assert.deepEqual(await (await opened(page, unread)).getByRole("list")
			.getByRole("listitem").allTextContents(), [GROUPABLE[0].listed,
			"The rest of this group could not be read, so it cannot be split."]);
		assert.equal(await rowof(page, unread).getByRole("button", {name: /^Split/})
			.count(), 0);

		const parts = [];
		for (const file of groups) {
			const bytes = fs.readFileSync(file);
			const name = path.basename(file);
			// Each part as a file of it alone, and what the page lists.
			const wanted = file === abc ? ABC.map((v) => ({...v,
				data: bytes.subarray(v.from, v.to)}))
				: file === object ? GROUPABLE
				: entriesof(bytes).map((entry) => ({entry}));
			const alone = wanted.map((v) => v.entry ? withentries(bytes, [v.entry])
				: partfile(bytes, v));
			const row = await opened(page, file);
			const listed = await row.getByRole("list", {name: `What ${name} holds`})
				.getByRole("listitem").allTextContents();
			assert.equal(listed.length, wanted.length);
			if (file === group)
				assert.deepEqual(listed, ["A program: FIRST",
					"An application variable: Data"]);
			else if (!wanted[0].entry)
				assert.deepEqual(listed, wanted.map((v) => v.listed));
			await row.getByRole("button", {name: `Split into separate files: ${name}`})
				.click();
			await page.getByRole("status").filter({hasText: /^Split/}).waitFor();
			assert.equal(await status(page),
				`Split into ${wanted.length} files, added below.`);
			// Where each part came from, in its Details.
			await openall(page);
			const rows = page.locator(".row").filter({hasText: `From the group ${name}.`});
			assert.equal(await rows.count(), wanted.length);
			for (const [i, part] of alone.entries()) {
				// Named as link software names a file of it.
				if (wanted[i].ending)
					assert.match(await rows.nth(i).locator(".file").textContent(),
						new RegExp(`\\${wanted[i].ending}$`));
				// The window and table settings keep their one name.
				if ([0x0f, 0x10, 0x11].includes(part[59]))
					continue;
				const [partfile] = files(t, {[`${parts.length}`]: part});
				// The first part of each gets a new name (a number's is
				// one letter); the others keep theirs, as does r1, whose
				// name is tokens.
				const renamed = i > 0 || file === abc ? null
					: file === object ? "Q" : "PART";
				parts.push({row: rows.nth(i),
					want: [partfile, renamed ?? nameof(part.subarray(55))]});
				if (renamed)
					await rows.nth(i).getByRole("textbox").fill(renamed);
			}
		}
		await renameall(page);
		// Read from one ZIP, since a browser asks about the eleventh
		// download in a row.
		for (const [i, {row}] of parts.entries())
			await row.evaluate((element, i) => (element.dataset.part = i), i);
		const downloaded = await page.locator(".row").evaluateAll((all) => all
			.filter((row) => !row.querySelector(".download").hidden)
			.map((row) => row.dataset.part));
		assert.deepEqual(parts.map((_, i) => `${i}`).filter((i) =>
			!downloaded.includes(i)).map((i) => parts[i].want), [], "parts not renamed");
		const members = (await zipall(page, downloaded.length)).members;
		const written = consolefiles(parts.map((part) => part.want));
		for (const [i, want] of written.entries())
			assert.deepEqual(members[downloaded.indexOf(`${i}`)].bytes, want,
				`part ${i}`);
	});

	// Split, the parts hold every variable of the group between them: the
	// window settings, whose one name cannot change, are given back as
	// they are, on their row and in Download all, beside r1 renamed.
	test("ABC.8xg split: every part downloads, the window settings " +
		"unchanged", async (t) => {
		const abc = samples().find((file) => path.basename(file) === "ABC.8xg");
		const wait = samples().find((file) => path.basename(file) === "TESTWAIT.8xp");
		if (!abc || !wait) {
			t.skip("ZIRADA_SAMPLES holds no ABC.8xg and TESTWAIT.8xp");
			return;
		}
		const bytes = fs.readFileSync(abc);
		const alone = ABC.map((v) => partfile(bytes, {...v,
			data: bytes.subarray(v.from, v.to)}));
		const [r1] = files(t, {"R1.8xy": alone[0]});
		const want = [consolerename(r1, Buffer.from(ABC[0].field)).written, alone[1],
			consolerename(wait, "TESTWAIT").written];
		const page = await session(t, {viewport: {width: 1000, height: 800}});
		await choose(page, [abc, wait]);
		const row = await opened(page, abc);
		await row.getByRole("button", {name: "Split into separate files: ABC.8xg"})
			.click();
		await page.getByRole("status").filter({hasText: /^Split/}).waitFor();
		await renameall(page);
		await openall(page);
		const rows = page.locator(".row").filter({hasText: "From the group ABC.8xg."});
		for (const [i, part] of alone.entries()) {
			const link = rows.nth(i).locator(".download");
			const [saved] = await Promise.all([page.waitForEvent("download"),
				link.click()]);
			assert.deepEqual(fs.readFileSync(await saved.path()), want[i], `part ${i}`);
			assert.equal(want[i].length, part.length);
		}
		const {members} = await zipall(page, 3);
		assert.deepEqual(members.map((m) => m.bytes), want);
	});

	// Each file in one class, as its row says it: an empty file holds no
	// variable (not "damaged"), and a group object is a group of its
	// variables.
	test("the summary counts an empty file and a group object as their rows " +
		"say them", async (t) => {
		const abc = samples().find((file) => path.basename(file) === "ABC.8xg");
		if (!abc) {
			t.skip("ZIRADA_SAMPLES holds no ABC.8xg");
			return;
		}
		const header = [...Buffer.from("**TI83F*\x1a\x0a\x00", "latin1"),
			...new Array(42).fill(0), 0, 0];
		const chosen = [abc, ...files(t, {"EMPTY.8xp": Buffer.from([...header, 0, 0]),
			"P.8xp": variablefile(5, Buffer.from("P"), [1, 0, 0x31])})];
		const page = await session(t);
		await choose(page, chosen);
		assert.equal(await status(page), "3 files: a group of 2 variables, " +
			"1 holds no variable, a program.");
		assert.equal(await rowof(page, "EMPTY.8xp").locator(".kind").textContent(),
			"Holds no variable");
		assert.equal(await (await opened(page, abc)).locator(".what").textContent(),
			"A group of 2 variables.");
	});

	// Split, a group's row stands down: its name box takes no name until
	// the whole group is asked for again, and it says nothing of renaming
	// its first variable, nor the notes of a name it no longer gives.
	test("a split group's row takes no name and says no more of one",
		async (t) => {
		const first = variablefile(5, Buffer.from("FIRST"), [1, 0, 0x31]);
		const data = variablefile(0x15, Buffer.from("Data"), [2, 0, 1, 2]);
		const [made] = files(t, {"CLIBS.8xg":
			withentries(first, [first, data].flatMap(entriesof))});
		const page = await session(t);
		await choose(page, [made]);
		const row = await opened(page, made);
		const name = row.getByRole("textbox", {name: "New name for CLIBS.8xg", exact: true});
		await name.fill("DATA");
		assert.match(await row.locator(".what").textContent(), /only the first/);
		await row.getByRole("button", {name: "Split into separate files: CLIBS.8xg"})
			.click();
		await page.getByRole("status").filter({hasText: /^Split/}).waitFor();
		assert.equal(await name.isDisabled(), true);
		assert.equal(await row.locator(".what").textContent(), "A group of 2 variables.");
		assert.equal(await row.locator(".note").isVisible(), false);
		await row.getByRole("button", {name: /^Use the whole group/}).click();
		await page.getByRole("status").filter({hasText: /^The whole group/}).waitFor();
		assert.equal(await name.isDisabled(), false);
		assert.match(await row.locator(".what").textContent(), /only the first/);
	});

	test("the offline copy's package links lead to the download site, and " +
		"over http stay beside the page", async (t) => {
		const links = (page) => page.locator("a[href*='lib/']").evaluateAll(
			(all) => all.map((a) => a.getAttribute("href")));
		const help = spawnSync(console_).stdout.toString();
		// The host the build named (ZIRADA_SITE), as the help text gives it.
		const host = help.match(/^([a-z0-9.-]+)\/lib\/zirada\.zip for dos, and$/m)?.[1];
		assert.ok(host, help);
		const page = await session(t);
		const offline = await links(page);
		assert.ok(offline.length >= 9, offline.join(" "));
		for (const href of offline) {
			assert.ok(href.startsWith(`https://${host}/lib/`), href);
			assert.match(href.slice(`https://${host}`.length), /^\/lib\/(zirada[-_]1\.0|SHA256SUMS)/);
		}

		const server = http.createServer((_, response) =>
			response.end(fs.readFileSync(pagefile))).listen(0, "127.0.0.1");
		await new Promise((resolve) => server.once("listening", resolve));
		const context = await chromium.browser.newContext();
		t.after(async () => {
			await context.close();
			server.close();
		});
		const served = await context.newPage();
		await served.goto(`http://127.0.0.1:${server.address().port}/zirada.html`);
		await served.waitForFunction(() => document.documentElement.dataset.ready);
		assert.deepEqual(await links(served),
			offline.map((href) => href.replace(`https://${host}/`, "")));
	});
});

describe("ZIP archives", () => {
	// Writes a ZIP with Python's zipfile: members as [name, hex of bytes,
	// "stored" or "deflated"]; then, at each [offset from its start, byte],
	// that byte changed.
	function python(dir, name, members, changes = []) {
		const file = path.join(dir, name);
		const ran = spawnSync("python3", ["-c", "import json, sys, zipfile\n" +
			"with zipfile.ZipFile(sys.argv[1], 'w') as z:\n" +
			"    for name, data, how in json.load(sys.stdin):\n" +
			"        z.writestr(name, bytes.fromhex(data), zipfile.ZIP_STORED" +
			" if how == 'stored' else zipfile.ZIP_DEFLATED)\n", file],
		{input: JSON.stringify(members)});
		assert.equal(ran.status, 0, ran.stderr.toString());
		const bytes = fs.readFileSync(file);
		for (const [at, byte] of changes)
			bytes[at] = byte;
		fs.writeFileSync(file, bytes);
		return file;
	}

	const hex = (bytes) => Buffer.from(bytes).toString("hex");
	const what = async (page, file) => (await opened(page, file)).locator(".what")
		.textContent();
	const listed = async (page, file) => (await opened(page, file))
		.locator(".entries li").allTextContents();

	test("what the archive held, where each file was, and a ZIP inside",
		async (t) => {
			const page = await session(t);
			const dir = tempdir();
			t.after(() => fs.rmSync(dir, {recursive: true}));
			const zip = gamezips(dir)["python-deflated"];
			const outer = python(dir, "outer.zip", [
				["extras/inner.zip", hex(fs.readFileSync(zip)), "deflated"],
				["TOP.8xp", hex(programfile(100, "TOP")), "stored"]]);
			await choose(page, [zip]);
			assert.equal(await what(page, zip), "python-deflated.zip is a ZIP " +
				"archive: 4 calculator files were taken out of it, below, and 2 " +
				"other files: a readme and a picture.");
			assert.equal(await status(page), "4 files: a group of 2 variables, 3 programs. " +
				"python-deflated.zip is a ZIP archive: 4 calculator files were " +
				"taken out of it, below, and 2 other files: a readme and a picture.");
			assert.equal(await (await opened(page, "LIBCE.8xp")).locator(".from")
				.textContent(), "From python-deflated.zip, in GAME/CE/LIB/.");
			assert.equal(await rowof(page, zip).locator(".kind").textContent(),
				"ZIP archive: 4 calculator files below");
			// The files follow their archive, in its order.
			assert.deepEqual(await page.locator("#rows .file").allTextContents(),
				["python-deflated.zip", "PACK.8xg", "GAME84.8xp", "GAMECE.8xp",
					"LIBCE.8xp"]);
			// A group taken out is split as one chosen alone.
			await (await opened(page, "PACK.8xg")).getByRole("button",
				{name: /^Split into separate files: PACK/}).click();
			await page.getByRole("status").filter({hasText: /^Split/}).waitFor();
			assert.deepEqual(await page.locator("#rows .file").allTextContents(),
				["python-deflated.zip", "PACK.8xg", "ONE.8xp", "TWO.8xp",
					"GAME84.8xp", "GAMECE.8xp", "LIBCE.8xp"]);
			// Chosen again inside another, its files are the same rows.
			const again = python(dir, "again.zip", [
				["GAMECE.8xp", hex(fs.readFileSync(path.join(dir, "GAME/CE/GAMECE.8xp"))),
					"stored"]]);
			await choose(page, [again]);
			assert.equal(await status(page), "again.zip is a ZIP archive: 1 " +
				"calculator file was taken out of it, below. 1 was already in the list.");
			await page.getByRole("button", {name: "Clear the list"}).click();
			await choose(page, [outer]);
			assert.match(await what(page, outer), /^outer\.zip is a ZIP archive: 5 calculator files/);
			assert.equal(await (await opened(page, "GAMECE.8xp")).locator(".from")
				.textContent(), "From extras/inner.zip in outer.zip, in GAME/CE/.");
			assert.equal(await (await opened(page, "TOP.8xp")).locator(".from")
				.textContent(), "From outer.zip.");
			assert.deepEqual(await violations(page), []);
			// Said again in another language, in the rows opened before.
			await page.getByLabel("Language").selectOption("fr");
			await page.waitForFunction(() => document.documentElement.dataset.worded === "fr");
			assert.match(await rowof(page, outer).locator(".what").textContent(),
				/^outer\.zip est une archive ZIP/);
			assert.equal(await rowof(page, "TOP.8xp").locator(".from")
				.textContent(), "Extrait de l’archive outer.zip.");
		});

	test("damaged, locked and too large archives, said member by member",
		async (t) => {
			const page = await session(t);
			const dir = tempdir();
			t.after(() => fs.rmSync(dir, {recursive: true}));
			const {calculator} = game();
			const one = hex(calculator["CE/GAMECE.8xp"]);
			const two = hex(calculator["84/GAME84.8xp"]);
			// The first member's bytes start after its 30-byte header and
			// its name; the second's CRC-32 is changed in the directory too.
			const stored = python(dir, "stored.zip", [["A.8xp", one, "stored"],
				["B.8xp", two, "stored"]]);
			const bytes = fs.readFileSync(stored);
			const central = bytes.indexOf("PK\x01\x02", 0, "latin1");
			const damaged = python(dir, "damaged.zip", [["A.8xp", one, "stored"],
				["B.8xp", two, "deflated"]], [[30 + 5 + 100, 0x55]]);
			fs.writeFileSync(path.join(dir, "cut.zip"), bytes.subarray(0, central + 10));
			const locked = path.join(dir, "locked.zip");
			fs.writeFileSync(path.join(dir, "A.8xp"), calculator["CE/GAMECE.8xp"]);
			assert.equal(spawnSync("zip", ["-q", "-P", "secret", locked, "A.8xp"],
				{cwd: dir}).status, 0);
			const zeros = hex(Buffer.alloc(16 * 1024 * 1024 + 1));
			const big = python(dir, "big.zip", [["huge.bin", zeros, "deflated"],
				["A.8xp", one, "stored"]]);
			const many = path.join(dir, "many.zip");
			assert.equal(spawnSync("python3", ["-c", "import sys, zipfile\n" +
				"with zipfile.ZipFile(sys.argv[1], 'w') as z:\n" +
				"    for k in range(10001): z.writestr(str(k), '')", many]).status, 0);
			const vast = path.join(dir, "vast.zip");
			assert.equal(spawnSync("python3", ["-c", "import sys, zipfile\n" +
				"with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n" +
				"    for k in range(17): z.writestr(str(k), bytes(16 << 20))",
			vast]).status, 0);
			const chosen = [damaged, path.join(dir, "cut.zip"), locked, big, many, vast];
			await choose(page, chosen);
			assert.equal(await what(page, damaged), "damaged.zip is a ZIP archive: " +
				"1 calculator file was taken out of it, below. 1 file in it could " +
				"not be taken out, as listed.");
			assert.deepEqual(await listed(page, damaged), ["A.8xp: damaged: its " +
				"bytes do not match the check the archive keeps of them (CRC-32). " +
				"Download the archive again."]);
			assert.equal(await rowof(page, "cut.zip").locator(".kind").textContent(),
				"ZIP archive that cannot be opened");
			assert.equal(await what(page, "cut.zip"), "cut.zip is not a whole ZIP " +
				"archive: its end is missing, so it was probably cut short while it " +
				"downloaded. Download it again.");
			assert.deepEqual(await listed(page, locked), ["A.8xp: locked with a " +
				"password, which this page cannot open. Unpack the archive on a " +
				"computer, then choose this file itself."]);
			assert.deepEqual(await listed(page, big), ["huge.bin: over 16 MiB, " +
				"more than this page takes out of an archive."]);
			assert.equal(await what(page, many), "many.zip holds over 10,000 " +
				"files, more than this page opens. Unpack it on a computer, then " +
				"choose the files you need.");
			assert.equal(await what(page, vast), "vast.zip would unpack to over " +
				"256 MiB, more than this page opens. Unpack it on a computer, then " +
				"choose the files you need.");
			for (const file of chosen)
				assert.equal(await (await opened(page, file)).locator(".what.failed").count(),
					1, path.basename(file));
			assert.deepEqual(await violations(page), []);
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
		// The focus is on the element whose label or text is want, and shown.
		const focus = async (field, want) => {
			const at = await focused();
			assert.equal(at[field], want);
			assert.notEqual(at.outline, "none");
		};
		const tab = async (field, want) => {
			await page.keyboard.press("Tab");
			await focus(field, want);
		};
		// The language menu comes first; then Tab to the chooser and open
		// it with the space bar.
		await tab("label", "language");
		await tab("label", "files");
		// The wait for the chooser must reach the page before the key
		// press, which travels apart from it: else, under load, the chooser
		// opens first and is cancelled at once. A round trip orders them.
		const chooserwait = page.waitForEvent("filechooser");
		await page.evaluate(() => 0);
		await page.keyboard.press("Space");
		const chooser = await chooserwait;
		await chooser.setFiles(example);
		await rowof(page, example).locator(".kind").filter({hasText: /./})
			.waitFor();

		// The Rename button comes before the list, then Clear the list,
		// then the row's Details, which Enter opens and closes, then its
		// name.
		await tab("text", "Rename");
		await tab("text", "Clear the list");
		await tab("label", "Details of HELLO.8xp");
		const what = rowof(page, example).locator(".what");
		await page.keyboard.press("Enter");
		assert.equal(await what.isVisible(), true);
		await page.keyboard.press("Enter");
		assert.equal(await what.isVisible(), false);
		await tab("label", "New name for HELLO.8xp");
		await page.keyboard.press("Control+A");
		await page.keyboard.type("KEYS");
		// Enter in the name renames its row, and the focus goes to the
		// download that takes the place of the row's Rename.
		await page.keyboard.press("Enter");
		await page.getByRole("status").filter({hasText: /^Done/}).waitFor();
		assert.equal(await status(page), done("KEYS.8xp"));
		await focus("text", "Download KEYS.8xp");
		const [download] = await Promise.all([
			page.waitForEvent("download"),
			page.keyboard.press("Enter"),
		]);
		assert.deepEqual(fs.readFileSync(await download.path()),
			consolerename(example, "KEYS").written);
	});

	test("files dropped onto the page", async (t) => {
		const page = await session(t);
		const sources = files(t, {"ONE.8xp": fs.readFileSync(example),
			"TWO.8xp": programfile(120, "TWO")});
		await drop(page, sources);
		const names = ["ONE", "TWO"];
		for (const [i, name] of names.entries()) {
			const row = rowof(page, `${name}.8xp`);
			await row.locator(".kind").filter({hasText: /./}).waitFor();
			await opened(page, `${name}.8xp`);
			assert.equal(await row.locator(".now").textContent(), ["HELLO", "TWO"][i]);
			await row.getByRole("textbox").fill(`${name}X`);
		}
		await renameall(page);
		for (const [i, name] of names.entries())
			assertsame(await outcome(page, `${name}.8xp`),
				consolerename(sources[i], `${name}X`));
	});

	test("on a phone-sized screen, nothing runs off the side", async (t) => {
		const page = await session(t, {viewport: {width: 320, height: 640}});
		await choose(page, [example], ["A".repeat(40)]);
		await renameall(page);
		const widths = await page.evaluate(() => ({
			page: document.documentElement.scrollWidth,
			window: window.innerWidth,
		}));
		assert.ok(widths.page <= widths.window,
			`the page is ${widths.page} px wide in a ${widths.window} px window`);
	});

	// WCAG 2.2's target size, on a phone, with a row open and closed.
	test("every control and link at least 24 by 24 px at 320 px", async (t) => {
		const page = await session(t, {viewport: {width: 320, height: 640}});
		await choose(page, files(t, {"DAMAGED.8xp": fs.readFileSync(example)
			.subarray(0, 80)}), ["X"]);
		await renameall(page);
		assert.deepEqual((await page.evaluate(targets)).small, []);
		const row = await opened(page, "DAMAGED.8xp");
		await row.getByRole("button", {name: /^Rename anyway/}).click();
		await row.getByRole("link").waitFor();
		await row.getByText("What the program printed").click();
		assert.deepEqual((await page.evaluate(targets)).small, []);
	});

	test("the live region tells what was chosen and each Rename's outcome, " +
		"not each keystroke",
		async (t) => {
			const page = await session(t);
			await page.evaluate(() => {
				window.announced = [];
				new MutationObserver(() => window.announced.push(
					document.querySelector("[role=status]").textContent))
					.observe(document.querySelector("[role=status]"),
						{childList: true, characterData: true, subtree: true});
			});
			await choose(page, [fs.readFileSync(example), programfile(120, "F1")]
				.map((buffer, i) => ({name: `F${i}.8xp`,
					mimeType: "application/octet-stream", buffer})));
			for (const [i, name] of ["ONE", "TWO"].entries())
				await rowof(page, `F${i}.8xp`).getByRole("textbox").fill(name);
			await rowof(page, "F0.8xp").getByRole("textbox").pressSequentially("XY");
			await renameall(page);
			assert.deepEqual(await page.evaluate(() => window.announced),
				["2 files: 2 programs.", "", "Renamed 2 of 2."]);
			const live = await page.evaluate(() =>
				document.querySelectorAll("[aria-live]:not([role=status])").length);
			assert.equal(live, 0);
		});

	test("names the calculators, says that files stay on the computer, and " +
		"shows the console program's help", async (t) => {
			const page = await session(t);
			const lead = await page.locator(".lead").textContent();
			for (const calculator of ["TI-83,", "TI-83 Plus,", "TI-84 Plus,",
				"TI-84 Plus CE", "TI-83 Premium CE"])
				assert.ok(lead.includes(calculator), `${calculator} in ${lead}`);
			await page.getByText("Your files never leave this device").waitFor();
			assert.match(await page.locator(".hint").innerText(), /^or drop files anywhere/);
			await page.getByText("The console program's help").click();
			assert.equal(await page.locator("#help").getAttribute("lang"), "en");
			const help = await page.locator("#help").textContent();
			assert.match(help, /^zirada v1\.0 {2}- changes the internal names/);
			assert.equal(help, spawnSync(console_).stdout.toString());
		});

	test("on a touch screen, no word of dragging", async (t) => {
		const page = await session(t, {hasTouch: true, isMobile: true,
			viewport: {width: 360, height: 740}});
		assert.ok(await page.evaluate(() => matchMedia("(pointer: coarse)").matches));
		const hint = await page.locator(".hint").innerText();
		assert.equal(hint.trim(), "Type each file's new name below, then press Rename.");
		assert.doesNotMatch(await page.locator("main").innerText(), /drop|drag|this computer/i);
	});

	test("with scripts off, it says what it needs", async (t) => {
		const context = await chromium.browser.newContext({javaScriptEnabled: false});
		t.after(() => context.close());
		const page = await context.newPage();
		await page.goto(pathToFileURL(pagefile).href);
		const text = await page.locator("body").innerText();
		assert.match(text, /This page needs JavaScript to rename files/);
		assert.doesNotMatch(text, /Starting/);
	});

	test("notes stay distinguishable in forced colours", async (t) => {
		const page = await session(t, {forcedColors: "active"});
		await choose(page, [example], ["1ABC"]);
		const border = await rowof(page, example).locator(".note").evaluate((e) => {
			const style = getComputedStyle(e);
			return [style.borderLeftStyle, parseFloat(style.borderLeftWidth)];
		});
		assert.equal(border[0], "solid");
		assert.ok(border[1] >= 3, `a border of ${border[1]} px`);
	});

	const schemes = {light: {colorScheme: "light"}, dark: {colorScheme: "dark"},
		"forced": {forcedColors: "active"}};
	for (const [scheme, options] of Object.entries(schemes))
		test(`no WCAG 2.1 A or AA violation, ${scheme} colours`, async (t) => {
			const page = await session(t, options);
			assert.deepEqual(await violations(page), [], "on opening");
			const chosen = files(t, {"DAMAGED.8xp": fs.readFileSync(example)
				.subarray(0, 80), "APP.8xk": Buffer.concat([Buffer.from("**TIFL**"),
				Buffer.alloc(100)]), "BACKUP.83b": backupfile(),
			"WINDOW.8xw": variablefile(0x0f, [...Buffer.from("Window")], [1, 0, 0]),
			"GOOD.8xp": programfile(120, "GOOD"), "TWIN.8xp": programfile(121, "TWIN"),
			"GROUP.8xg": withentries(fs.readFileSync(example),
				[fs.readFileSync(example), variablefile(0x15, Buffer.from("Data"),
					[1, 0, 7])].flatMap(entriesof)),
			"OBJECT.8xg": groupobject(GROUPABLE.slice(0, 4)),
			"CUT.8xg": groupobject(GROUPABLE.slice(0, 2), 1)});
			await choose(page, [example, ...chosen],
				["MY GAME", "X", null, null, null, "HELLO", "HELLO"]);
			for (const group of ["GROUP", "OBJECT"]) {
				const before = await status(page);
				await (await opened(page, `${group}.8xg`)).getByRole("button",
					{name: new RegExp(`^Split into separate files: ${group}`)}).click();
				await page.waitForFunction((before) => document
					.querySelector("[role=status]").textContent !== before, before);
			}
			assert.deepEqual(await violations(page),
				[], "with files, notes, a clash and a group split");
			for (const more of await page.locator(".more").all())
				await more.click();
			assert.deepEqual(await violations(page), [], "with every row open");
			for (const more of await page.locator(".more").all())
				await more.click();
			await renameall(page);
			assert.deepEqual(await violations(page), [], "after a rename");
			await rowof(page, example).getByRole("button", {name: /^Rename anyway/})
				.click();
			await rowof(page, example).getByRole("link").waitFor();
			assert.deepEqual(await violations(page), [], "after Rename anyway");
			await page.getByRole("button", {name: "Clear the list"}).click();
			await page.getByRole("dialog").waitFor();
			assert.deepEqual(await violations(page), [], "asking to clear");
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
