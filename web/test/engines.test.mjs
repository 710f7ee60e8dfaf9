// The page's main paths, one list of scenarios run in the browser engine
// that ZIRADA_ENGINE names (firefox or chromium, the default), so that a
// page that works in one engine and not in another shows here. Every
// download is compared byte for byte with what the console program writes
// for the same file and name bytes; a console error fails the scenario.
// They look at the page's structure, counts and bytes, not its wording.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import {describe, test} from "node:test";
import {drop, usebrowser, visit} from "./support/driver.mjs";
import {entriesof, files, gamezips, ownnames, programfile, readzip, samples,
	variablefile, withentries} from "./support/files.mjs";
import {asksbeforeleaving, consolerename, targets, violations}
	from "./support/harness.mjs";
import {example, tempdir} from "./support/paths.mjs";

const engine = process.env.ZIRADA_ENGINE ?? "chromium";

const tested = usebrowser(engine);

// The row's download, which must be the console program's file for the
// same source and name bytes.
async function assertdownload(page, row, source, name) {
	const got = await page.download(row);
	assert.ok(got, `${path.basename(source)} offers no download`);
	assert.deepEqual(got.written, consolerename(source, name).written,
		`${got.filename} differs from the console program's`);
	return got.filename;
}

// Chooses the ZIP, gives each calculator file in it a name, renames them
// all and downloads each.
async function renamedfrom(page, zip, archiver, dir) {
	await page.choose([zip]);
	const members = readzip(zip).filter((m) => /\.8x[pg]$/.test(m.name));
	assert.equal(members.length, 4, archiver);
	const names = members.map((m, i) => `NEW${i}`);
	for (const [i, member] of members.entries()) {
		const row = await page.row(path.basename(member.name));
		await page.waitfor(`${row} .kind:not(:empty)`);
		await page.open(row);
		assert.ok(await page.page.$eval(`${row} .from`, (e) =>
			!e.hidden && e.textContent !== ""),
		`${archiver}: ${member.name} does not say where it was`);
		await page.type(`${row} .name`, names[i]);
	}
	// The archive's row and the four files, nothing else.
	assert.equal(await page.page.$$eval("#rows > li", (r) => r.length), 5,
		archiver);
	assert.equal(await page.shown(await page.row(zip), "input"), 0);
	await page.rename();
	for (const [i, member] of members.entries()) {
		const source = path.join(dir, `${archiver}-${i}`);
		fs.writeFileSync(source, member.bytes);
		const row = await page.row(path.basename(member.name));
		const saved = await assertdownload(page, row, source, names[i]);
		// A group's file keeps its own name: its first variable is renamed.
		assert.equal(saved, member.name.endsWith(".8xg")
			? path.basename(member.name) : `${names[i]}.8xp`,
		`${archiver}: ${member.name}`);
	}
}

// Each scenario on a page of its own, opened fresh.
function scenario(name, run) {
	test(name, async (t) => {
		const page = await visit(tested.browser);
		try {
			await run(page, t);
		} finally {
			await page.close();
		}
	});
}

describe(`the main paths in ${engine}`, () => {
	scenario("the example and every sample, each with its own name",
		async (page, t) => {
			const chosen = [example, ...samples()];
			if (chosen.length === 1)
				t.diagnostic("ZIRADA_SAMPLES names no folder: the example only");
			const names = ownnames(chosen);
			await page.choose(chosen, names);
			await page.rename();
			for (const [i, file] of chosen.entries()) {
				const row = await page.row(file);
				// A group holds many names: its download keeps its own.
				assert.equal(await assertdownload(page, row, file, names[i]),
					entriesof(fs.readFileSync(file)).length > 1 ? path.basename(file)
						: names[i] + path.extname(file));
			}
		});

	scenario("names cut to 8 bytes, θ, and the download's name",
		async (page, t) => {
			// Files of other bytes each: one of the same bytes is one row.
			const cases = [
				{file: "ONE.8xp", typed: "WORLD", arg: "WORLD", saved: "WORLD.8xp"},
				{file: "TWO.8xp", typed: "ABCDEFGHIJK", arg: "ABCDEFGH",
					saved: "ABCDEFGH.8xp"},
				{file: "THREE.8xp", typed: "θETA", arg: "[ETA", saved: "θETA.8xp"},
			];
			const chosen = files(t, Object.fromEntries(cases.map((c, i) =>
				[c.file, programfile(100 + i)])));
			await page.choose(chosen, cases.map((c) => c.typed));
			await page.rename();
			for (const [i, c] of cases.entries())
				assert.equal(await assertdownload(page, await page.row(c.file),
					chosen[i], c.arg), c.saved);
		});

	scenario("a name its type cannot have waits for Rename anyway",
		async (page, t) => {
			const [file] = files(t, {"STR.8xv": variablefile(0x04, [0xaa, 0x00],
				[1, 0, 0x20])});
			await page.choose([file], ["MYSTR"]);
			const row = await page.row(file);
			assert.equal(await page.shown(row, ".note"), 0);
			await page.open(row);
			assert.equal(await page.shown(row, ".note"), 1);
			await page.rename();
			assert.equal(await page.download(row), null);
			await page.anyway(row);
			await assertdownload(page, row, file, "MYSTR");
		});

	scenario("a damaged file waits for Rename anyway", async (page, t) => {
		const flipped = Buffer.from(fs.readFileSync(example));
		flipped[80] ^= 0x10;
		const [file] = files(t, {"FLIPPED.8xp": flipped});
		await page.choose([file], ["FIXED"]);
		const row = await page.row(file);
		await page.rename();
		assert.equal(await page.download(row), null);
		assert.equal(await page.shown(row, ".anyway"), 1);
		await page.anyway(row);
		await assertdownload(page, row, file, "FIXED");
	});

	scenario("files that are not TI-83 family files are refused",
		async (page, t) => {
			const chosen = files(t, {
				"APP.8xk": Buffer.concat([Buffer.from("**TIFL**"),
					Buffer.alloc(100)]),
				"PICTURE.8xp": Buffer.concat([
					Buffer.from("\x89PNG\r\n\x1a\n", "latin1"), Buffer.alloc(100, 7)]),
			});
			await page.choose([example, ...chosen], ["KEPT"]);
			await page.rename();
			for (const file of chosen) {
				const row = await page.row(file);
				for (const part of ["input", "button:not(.more)", "a"])
					assert.equal(await page.shown(row, part), 0,
						`${path.basename(file)} shows a ${part}`);
				await page.open(row);
				assert.equal(await page.shown(row, ".what"), 1);
			}
			await assertdownload(page, await page.row(example), example, "KEPT");
		});

	scenario("files dropped onto the page", async (page, t) => {
		const names = ["ONE", "TWO"];
		const sources = files(t, {"ONE.8xp": fs.readFileSync(example),
			"TWO.8xp": programfile(120)});
		await drop(page.page, sources);
		for (const name of names) {
			const row = await page.row(`${name}.8xp`);
			await page.waitfor(`${row} .kind:not(:empty)`);
			await page.type(`${row} .name`, name);
		}
		await page.rename();
		for (const [i, name] of names.entries())
			assert.equal(await assertdownload(page, await page.row(`${name}.8xp`),
				sources[i], name), `${name}.8xp`);
	});

	scenario("on a phone-sized screen, nothing runs off the side",
		async (page) => {
			await page.viewport(320, 640);
			await page.choose([example], ["A".repeat(40)]);
			await page.rename();
			const widths = await page.page.evaluate(() => ({
				page: document.documentElement.scrollWidth,
				window: window.innerWidth,
			}));
			assert.ok(widths.page <= widths.window,
				`the page is ${widths.page} px wide in a ${widths.window} px window`);
		});

	// Enter in a row's box, its Rename and its Rename anyway rename that
	// row alone; the focus goes to its download, and the button is gone.
	scenario("a row renamed from its own line", async (page, t) => {
		const names = ["FIRST", "SECOND", "MY GAME"];
		const chosen = files(t, Object.fromEntries(names.map((_, i) =>
			[`P${i}.8xp`, programfile(100 + i, `P${i}`)])));
		await page.choose(chosen, names);
		const rows = [];
		for (const file of chosen)
			rows.push(await page.row(file));
		const press = [
			async () => {
				await page.page.focus(`${rows[0]} .name`);
				await page.page.keyboard.press("Enter");
			},
			() => page.page.click(`${rows[1]} .go`),
			() => page.page.click(`${rows[2]} .anyway`),
		];
		for (const [i, row] of rows.entries()) {
			assert.equal(await page.shown(row, i === 2 ? ".anyway" : ".go"), 1);
			await press[i]();
			await page.until((row) => document.activeElement ===
				document.querySelector(`${row} .download`), row);
			for (const gone of [".go", ".anyway"])
				assert.equal(await page.shown(row, gone), 0, `${gone} stays`);
			for (const later of rows.slice(i + 1))
				assert.equal(await page.shown(later, ".download"), 0);
		}
		for (const [i, row] of rows.entries())
			await assertdownload(page, row, chosen[i], names[i]);
	});

	scenario("at 320 px every control at least 24 by 24 px, a row at most " +
		"three lines", async (page, t) => {
		await page.viewport(320, 640);
		const bytes = fs.readFileSync(example);
		const chosen = files(t, {"A_LONG_NAME_FOR_A_FILE.8xp": bytes,
			"DAMAGED.8xp": bytes.subarray(0, 80)});
		await page.choose(chosen, ["ABCDEFGH", "X"]);
		await page.rename();
		const row = await page.row(chosen[1]);
		await page.open(row);
		const {small, lines} = await page.page.evaluate(targets);
		assert.deepEqual(small, []);
		assert.deepEqual(lines.filter(([, n]) => n > 3), []);
	});

	// Each engine draws its own form controls. (Dark colours are checked in
	// Chromium alone: WebDriver BiDi has no way yet to ask for them.)
	scenario("no WCAG 2.1 A or AA violation", async (page, t) => {
		const chosen = files(t, {"DAMAGED.8xp": fs.readFileSync(example)
			.subarray(0, 80), "APP.8xk": Buffer.concat([Buffer.from("**TIFL**"),
			Buffer.alloc(100)])});
		await page.choose([example, ...chosen], ["1ABC", "X", null]);
		await page.rename();
		assert.deepEqual(await violations(page.page), [], "every row closed");
		for (const file of [example, ...chosen])
			await page.open(await page.row(file));
		assert.deepEqual(await violations(page.page), [], "every row open");
	});

	scenario("by keyboard alone, with the focus always visible",
		async (page) => {
			const focused = () => page.page.evaluate(() => {
				const e = document.activeElement;
				return {id: e.id, classes: [...e.classList],
					outline: getComputedStyle(e).outlineStyle};
			});
			const tab = async (where) => {
				await page.page.keyboard.press("Tab");
				const at = await focused();
				assert.ok(at.id === where || at.classes.includes(where),
					`the focus is on ${JSON.stringify(at)}, not ${where}`);
				assert.notEqual(at.outline, "none", `no outline on ${where}`);
			};
			await tab("language");
			await tab("files");
			const chooser = await page.chooser(() =>
				page.page.keyboard.press(" "));
			await chooser.accept([example]);
			await page.waitfor("#rows .kind:not(:empty)");
			// Rename comes before the list, then Clear the list, then the
			// row's Details and its name.
			await tab("rename");
			await tab("clear");
			await tab("more");
			await tab("name");
			await page.page.keyboard.down("Control");
			await page.page.keyboard.press("a");
			await page.page.keyboard.up("Control");
			await page.page.keyboard.type("KEYS");
			// Enter in the name renames its row, and the focus goes to its
			// download.
			await page.page.keyboard.press("Enter");
			await page.waitfor("#rows .download:not([hidden])");
			await page.until(() =>
				document.activeElement.classList.contains("download"));
			const got = await page.saved(() => page.page.keyboard.press("Enter"));
			assert.equal(got.filename, "KEYS.8xp");
			assert.deepEqual(got.written, consolerename(example, "KEYS").written);
		});

	scenario("Download all: one ZIP of every renamed file", async (page, t) => {
		const names = ["FIRST", "SECOND", "THIRD"];
		const chosen = files(t, Object.fromEntries(names.map((n, i) =>
			[`P${i}.8xp`, programfile(100 + i)])));
		await page.choose(chosen, names);
		await page.rename();
		await page.waitfor("#all:not([hidden])");
		const zip = await page.saved(() => page.page.click("#all"));
		const file = path.join(page.dir, zip.filename);
		fs.writeFileSync(file, zip.written);
		const members = readzip(file);
		assert.deepEqual(members.map((m) => m.name), names.map((n) => `${n}.8xp`));
		for (const [i, m] of members.entries())
			assert.deepEqual(m.bytes, consolerename(chosen[i], names[i]).written,
				`${m.name} differs from the console program's`);
	});

	// Each calculator file taken out of the archive is renamed and
	// downloaded as if chosen alone: compared with the console program's
	// rename of the bytes Python's zipfile takes out.
	test("a ZIP from each archiver: every calculator file in it renamed",
		async (t) => {
			const dir = tempdir();
			t.after(() => fs.rmSync(dir, {recursive: true}));
			for (const [archiver, zip] of Object.entries(gamezips(dir))) {
				const page = await visit(tested.browser);
				try {
					await renamedfrom(page, zip, archiver, dir);
				} finally {
					await page.close();
				}
			}
		});

	// A file taken out of an archive is saved with the ending its type has,
	// whatever its name there: a program named as an application variable,
	// a picture named as a program, and a program named as one.
	scenario("a ZIP's files downloaded with their types' endings",
		async (page, t) => {
			const dir = tempdir();
			t.after(() => fs.rmSync(dir, {recursive: true}));
			const picture = variablefile(0x07, [0x60, 0x00],
				[0xf4, 0x02, ...new Array(756).fill(0x0f)]);
			const zip = gamezips(dir, {calculator: {
				"libs/LibLoad.8xv": programfile(300, "SETDATE"),
				"PIC.8xp": picture,
				"GOOD.8xp": programfile(200, "GOOD"),
			}, others: {}})["python-deflated"];
			const cases = [
				{member: "GAME/libs/LibLoad.8xv", typed: "LOADER", name: "LOADER",
					saved: "LOADER.8xp"},
				{member: "GAME/PIC.8xp", typed: "Pic2", name: Buffer.from([0x60, 0x01]),
					saved: "Pic2.8xi"},
				{member: "GAME/GOOD.8xp", typed: "BETTER", name: "BETTER",
					saved: "BETTER.8xp"},
			];
			const members = new Map(readzip(zip).map((m) => [m.name, m.bytes]));
			await page.choose([zip]);
			for (const c of cases) {
				const row = await page.row(c.member);
				await page.waitfor(`${row} .kind:not(:empty)`);
				await page.type(`${row} .name`, c.typed);
			}
			await page.rename();
			const renamed = [];
			for (const c of cases) {
				const source = path.join(dir, path.basename(c.member));
				fs.writeFileSync(source, members.get(c.member));
				const written = consolerename(source, c.name).written;
				renamed.push([c.saved, written]);
				const got = await page.download(await page.row(c.member));
				assert.deepEqual([got?.filename, got?.written], [c.saved, written],
					c.member);
			}
			// Download all names each member as its row's link does.
			const all = await page.saved(() => page.page.click("#all"));
			const file = path.join(page.dir, all.filename);
			fs.writeFileSync(file, all.written);
			assert.deepEqual(readzip(file).map((m) => [m.name, m.bytes]).sort(),
				renamed.sort());
		});

	scenario("a language switch keeps the list and its renamed file",
		async (page) => {
			await page.choose([example], ["WORLD"]);
			await page.rename();
			const row = await page.row(example);
			await page.waitfor("#language", {visible: true});
			await page.select("#language", "fr");
			await page.until(() =>
				document.documentElement.dataset.worded === "fr" &&
				document.documentElement.lang === "fr");
			assert.equal(await page.page.$$eval("#rows > li", (r) => r.length), 1);
			await page.waitfor(`${row} .download:not([hidden])`);
			await assertdownload(page, row, example, "WORLD");
		});

	// A group of a program and an application variable, made here.
	function madegroup() {
		const one = variablefile(5, Buffer.from("FIRST"), [1, 0, 0x31]);
		const two = variablefile(0x15, Buffer.from("Data"), [2, 0, 1, 2]);
		return withentries(one, [one, two].flatMap(entriesof));
	}

	scenario("a typed name and a renamed one keep their bytes across a " +
		"language switch, and back", async (page, t) => {
		const [picture, string] = files(t, {
			"PIC.8xi": variablefile(7, [0x60, 0x00], [1, 0, 0x20]),
			"STR.8xs": variablefile(4, [0xaa, 0x00], [1, 0, 0x20]),
		});
		await page.choose([picture], ["Pic3"]);
		await page.rename();
		await page.choose([string], ["Str5"]);
		const pic = await page.row(picture);
		const str = await page.row(string);
		const value = (row) => page.page.$eval(`${row} .name`, (e) => e.value);
		for (const [lang, names] of [["fr", ["Img3", "Chaine5"]],
			["en", ["Pic3", "Str5"]]]) {
			await page.select("#language", lang);
			await page.until((lang) =>
				document.documentElement.dataset.worded === lang, lang);
			assert.deepEqual([await value(pic), await value(str)], names);
			assert.equal(await page.shown(str, ".name[aria-invalid]"), 0);
			await assertdownload(page, pic, picture, Buffer.from([0x60, 0x02]));
		}
		await page.select("#language", "fr");
		await page.until(() =>
			document.documentElement.dataset.worded === "fr");
		await page.rename();
		await assertdownload(page, str, string, Buffer.from([0xaa, 0x04]));
	});

	scenario("Split, then Download all: the parts, not the group", async (page, t) => {
		const [group] = files(t, {"MADE.8xg": madegroup()});
		await page.choose([group]);
		const row = await page.row(group);
		await page.open(row);
		await page.page.click(`${row} .split`);
		await page.until(() =>
			document.querySelectorAll("#rows > li").length === 3);
		await page.rename();
		await page.waitfor("#all:not([hidden])");
		assert.equal(await page.shown(row, ".download"), 0);
		const zip = await page.saved(() => page.page.click("#all"));
		const file = path.join(page.dir, zip.filename);
		fs.writeFileSync(file, zip.written);
		const members = readzip(file);
		assert.deepEqual(members.map((m) => m.name), ["FIRST.8xp", "Data.8xv"]);
		const bytes = fs.readFileSync(group);
		for (const [i, entry] of entriesof(bytes).entries()) {
			const [part] = files(t, {[`PART${i}`]: withentries(bytes, [entry])});
			assert.deepEqual(members[i].bytes, consolerename(part,
				["FIRST", "Data"][i]).written, members[i].name);
		}
	});

	scenario("a file is in the list once, by its bytes, whatever its name " +
		"or date", async (page, t) => {
		const [first] = files(t, {"SAME.8xp": programfile(150, "SAMEA")});
		const [second] = files(t, {"SAME.8xp": programfile(150, "SAMEB")});
		const [copy] = files(t, {"COPY.8xp": programfile(150, "SAMEA")});
		const date = new Date(2020, 0, 1);
		for (const file of [first, second, copy])
			fs.utimesSync(file, date, date);
		await page.choose([first]);
		await page.upload("#files", [second, copy]);
		await page.until(() =>
			document.querySelectorAll("#rows .kind:not(:empty)").length === 2);
		for (const row of ["#rows > li:nth-child(1)", "#rows > li:nth-child(2)"])
			await page.open(row);
		assert.deepEqual(await page.page.$$eval("#rows .now",
			(all) => all.map((e) => e.textContent)), ["SAMEA", "SAMEB"]);
	});

	scenario("Clear and leaving the page ask first where work would be lost",
		async (page, t) => {
			const asks = () => page.page.evaluate(asksbeforeleaving);
			const [one] = files(t, {"ONE.8xp": programfile(100)});
			await page.choose([one]);
			assert.equal(await asks(), false);
			await page.type(`${await page.row(one)} .name`, "TYPED");
			assert.equal(await asks(), true);
			await page.page.click("#clear");
			await page.waitfor("#clearing[open]");
			await page.page.click("#clearing button[value=keep]");
			assert.equal(await page.page.$$eval("#rows > li", (r) => r.length), 1);
			await page.rename();
			assert.equal(await asks(), true);
			await page.download(await page.row(one));
			assert.equal(await asks(), false);
			await page.page.click("#clear");
			await page.until(() =>
				document.querySelectorAll("#rows > li").length === 0);
		});

	scenario("a form submitted from the page sends nothing, and a <base> " +
		"moves no link", async (page) => {
		const url = page.page.url();
		const refused = await page.page.evaluate(async () => {
			const refused = [];
			document.addEventListener("securitypolicyviolation",
				(event) => refused.push(event.effectiveDirective));
			const base = document.createElement("base");
			base.href = "https://elsewhere.invalid/";
			document.head.append(base);
			// To another site and to the page itself, one after the
			// other: a submission takes the place of one under way.
			for (const [action, method] of [["https://elsewhere.invalid/up", "post"],
				["", "get"]]) {
				const form = document.createElement("form");
				form.action = action;
				form.method = method;
				form.innerHTML = "<input name=name value=WORLD>";
				document.body.append(form);
				const before = refused.length;
				form.requestSubmit();
				for (let waited = 0; refused.length === before && waited < 5000; waited += 50)
					await new Promise((resolve) => setTimeout(resolve, 50));
			}
			const link = document.createElement("a");
			link.href = "lib/SHA256SUMS";
			return {refused, base: document.baseURI, link: link.href};
		});
		assert.deepEqual(refused, {refused: ["base-uri", "form-action", "form-action"],
			base: url, link: new URL("lib/SHA256SUMS", url).href});
		assert.equal(page.page.url(), url);
		assert.deepEqual(page.outside(), []);
		// What the browser logged of what it refused, and nothing else.
		const others = page.errors.filter((error) =>
			!/Content[ -]Security[ -]Policy|form-action|base-uri/i.test(error));
		assert.deepEqual(others, []);
		page.errors.length = 0;
	});
});
