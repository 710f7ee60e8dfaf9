// The list as a class's work meets it, in English, French and German: names
// kept as their bytes across a language switch, a summary whose classes add
// up, a group's variables counted for clashes and a free name offered, many
// rows named with a prefix, a split group standing down for its parts, and
// long work that stays true to the list. Every download is compared with
// the console program's file.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import {describe, test} from "node:test";
import {session as opensession, usebrowser} from "./support/driver.mjs";
import {entriesof, files, groupfile, groupobject, programfile, readzip, samples,
	variablefile, withentries} from "./support/files.mjs";
import {asksbeforeleaving, consolerename, rowof, violations} from "./support/harness.mjs";
import {catalogues as WORDS} from "./support/paths.mjs";

const fill = (text, values) => text.replace(/\{(\w+)\}/g, (_, key) => values[key]);
const plural = (lang, forms, n) =>
	forms[new Intl.PluralRules(lang).select(n)] ?? forms.other;

const chromium = usebrowser();

async function session(t, lang, options = {}) {
	const opened = await opensession(chromium.browser, t, {locale: lang, ...options});
	await opened.page.waitForFunction(() => document.documentElement.dataset.worded);
	return opened.page;
}

const status = (page) => page.getByRole("status").textContent();

// Chooses files and waits until each row says what it is.
async function choose(page, chosen) {
	await page.locator("#files").setInputFiles(chosen);
	for (const file of chosen)
		await rowof(page, path.basename(file)).locator(".kind")
			.filter({hasText: /./}).waitFor();
}

// Opens what the row of file says at length.
async function open(page, file) {
	const row = rowof(page, path.basename(file));
	const more = row.locator(".more");
	if (await more.getAttribute("aria-expanded") !== "true")
		await more.click();
	return row;
}

// Opens what each row says at length.
async function openall(page) {
	for (const more of await page.locator(".row .more").all())
		if (await more.getAttribute("aria-expanded") !== "true")
			await more.click();
}

// Splits the group of file from its row, as a person would, and waits
// for its n parts' rows, opened as its own is, to read where they came from.
async function split(page, file, n) {
	const before = await page.locator("#rows > li").count();
	await (await open(page, file)).locator(".split").click();
	await page.waitForFunction((want) =>
		document.querySelectorAll("#rows > li").length === want, before + n);
	await openall(page);
}

const box = (page, file) => rowof(page, path.basename(file)).locator(".name");

async function renameall(page, w) {
	await page.locator("#rename").click();
	const start = w.renamed.slice(0, w.renamed.indexOf("{"));
	await page.waitForFunction((start) =>
		document.querySelector("#status").textContent.startsWith(start), start);
}

// The bytes the row's link gives, and the name it saves them under.
async function download(page, file) {
	const link = rowof(page, path.basename(file)).locator(".download");
	const [saved] = await Promise.all([page.waitForEvent("download"), link.click()]);
	return {name: saved.suggestedFilename(),
		bytes: fs.readFileSync(await saved.path())};
}

// The members of the ZIP that Download all gives.
async function zipall(page) {
	const [saved] = await Promise.all([page.waitForEvent("download"),
		page.locator("#all").click()]);
	return readzip(await saved.path());
}

const group = (...parts) => groupfile(parts);
const program = (name, body = [0x31]) =>
	variablefile(5, Buffer.from(name), [body.length, 0, ...body]);

// A part of a group as a file of its own, for the console program.
function partfile(t, bytes) {
	const [file] = files(t, {"PART.8xp": bytes});
	return file;
}

describe("a language switch", () => {
	// Each of the French spellings, renamed or only typed: the same bytes
	// in English and German, and in French again.
	const kinds = [
		{file: "PIC.8xi", type: 7, field: [0x60, 0x00], renamed: ["Img3", "Pic3",
			[0x60, 0x02]], typed: ["Img5", "Pic5"]},
		{file: "GDB.8xd", type: 8, field: [0x61, 0x00], renamed: ["BDG4", "GDB4",
			[0x61, 0x03]], typed: ["BDG6", "GDB6"]},
		{file: "STR.8xs", type: 4, field: [0xaa, 0x00], renamed: ["Chaine2", "Str2",
			[0xaa, 0x01]], typed: ["Chaine5", "Str5"]},
	];
	test("keeps renamed and typed names as their bytes, in each French " +
		"spelling and back", async (t) => {
		const page = await session(t, "fr-FR");
		const made = {};
		for (const k of kinds) {
			made[k.file] = variablefile(k.type, k.field, [1, 0, 0x20]);
			made[`T${k.file}`] = variablefile(k.type, k.field, [1, 0, 0x21]);
		}
		const chosen = files(t, made);
		await choose(page, chosen);
		for (const k of kinds) {
			await box(page, k.file).fill(k.renamed[0]);
			await box(page, `T${k.file}`).fill(k.typed[0]);
		}
		// Rename renames every row: the second of each kind is then typed
		// anew, a name typed and not renamed.
		await renameall(page, WORDS.fr);
		for (const k of kinds)
			await box(page, `T${k.file}`).fill(k.typed[0]);
		const saidin = {};
		for (const [lang, label] of [["en", "English"], ["de", "Deutsch"],
			["fr", "Français"]]) {
			const w = WORDS[lang];
			await page.locator("#language").selectOption({label});
			await page.waitForFunction((lang) =>
				document.documentElement.dataset.worded === lang, lang);
			for (const k of kinds) {
				const spelled = lang === "fr" ? 0 : 1;
				assert.equal(await box(page, k.file).inputValue(), k.renamed[spelled]);
				assert.equal(await box(page, `T${k.file}`).inputValue(),
					k.typed[spelled]);
				assert.equal(await box(page, `T${k.file}`).getAttribute("aria-invalid"),
					null, `${k.typed[spelled]} in ${lang}`);
				const row = await open(page, k.file);
				assert.equal(await row.locator(".outcome").textContent(),
					fill(w.done, {name: `${k.renamed[spelled]}${path.extname(k.file)}`}));
				const got = await download(page, chosen[kinds.indexOf(k) * 2]);
				assert.equal(got.name, `${k.renamed[spelled]}${path.extname(k.file)}`);
				assert.deepEqual(got.bytes, consolerename(chosen[kinds.indexOf(k) * 2],
					Buffer.from(k.renamed[2])).written);
			}
			assert.equal(await page.locator("#all").textContent(),
				fill(plural(lang, w.downloadall, 3), {n: 3}));
			saidin[lang] = await status(page);
		}
		assert.equal(saidin.en, "");
		// Renamed now, in French, the typed names give their bytes.
		await renameall(page, WORDS.fr);
		for (const [i, k] of kinds.entries()) {
			const got = await download(page, chosen[i * 2 + 1]);
			const bytes = [k.field[0], Number(k.typed[1].at(-1)) - 1];
			assert.deepEqual(got.bytes, consolerename(chosen[i * 2 + 1],
				Buffer.from(bytes)).written);
		}
		assert.equal(await status(page), fill(WORDS.fr.renamed, {renamed: 6, of: 6}) +
			WORDS.fr.end);
		await page.locator("#language").selectOption({label: "English"});
		await page.waitForFunction(() => document.documentElement.dataset.worded === "en");
		assert.equal(await status(page), "Renamed 6 of 6.");
	});
});

// One file of each class the summary has, two of some, in this order.
function classes() {
	const damaged = (name) => programfile(200, name).subarray(0, 150);
	const window = variablefile(0x0f, [...Buffer.from("Window")], [1, 0, 0]);
	// A group object whose count of bytes ends inside its second variable:
	// the first (the real number 1, named A) can be read, the rest cannot.
	const one = [0, 0x80, 0x10, 0, 0, 0, 0, 0, 0];
	const unread = groupobject([{type: 0, held: [0x41, 0, 0], data: one},
		{type: 5, held: [2, 0x50, 0x51], data: [1, 0, 0x31]}], 1);
	return [
		{files: {"P1.8xp": programfile(100, "PA"), "P2.8xp": programfile(101, "PB")},
			summary: (w, lang) => fill(w.counted, {n: 2, kinds: plural(lang,
				w.kinds.program, 2)})},
		{files: {"PROT.8xp": variablefile(6, Buffer.from("PROT"), [1, 0, 0x31])},
			summary: (w) => w.kinds.protectedprogram.one},
		{files: {"G.8xg": group(program("GA"), program("GB"), program("GC"))},
			summary: (w, lang) => fill(plural(lang, w.groups, 1), {n: 1, v: 3})},
		{files: {"CUT.8xg": unread},
			summary: (w, lang) => fill(plural(lang, w.unreadgroups, 1), {n: 1})},
		{files: {"D1.8xp": damaged("DA"), "D2.8xp": damaged("DB")},
			summary: (w, lang) => fill(plural(lang, w.apart.damaged, 2), {n: 2})},
		{files: {"WIN.8xw": window}, summary: (w) => w.kinds.window.one},
		{files: {"PNG.8xp": Buffer.concat([Buffer.from("\x89PNG\r\n\x1a\n", "latin1"),
			Buffer.alloc(40, 7)])},
		summary: (w, lang) => fill(plural(lang, w.apart.foreign, 1), {n: 1})},
		{files: {"APP.8xk": Buffer.concat([Buffer.from("**TIFL**"), Buffer.alloc(100)])},
			summary: (w, lang) => fill(plural(lang, w.apart.elsewhere, 1), {n: 1})},
	];
}

describe("the summary", () => {
	for (const lang of ["en", "fr", "de"])
		test(`puts each file in one class, for every mix of kinds (${lang})`,
			async (t) => {
				const w = WORDS[lang];
				const page = await session(t, lang);
				const all = classes().map((c) => ({...c, paths: files(t, c.files)}));
				// Every mix in English; in the others, every mix of the
				// first five and the whole.
				const masks = [];
				for (let mask = 1; mask < 1 << all.length; mask++)
					if (lang === "en" || mask < 1 << 5 || mask === (1 << all.length) - 1)
						masks.push(mask);
				for (const mask of masks) {
					const mix = all.filter((_, i) => mask & 1 << i);
					const chosen = mix.flatMap((c) => c.paths);
					await page.locator("#files").setInputFiles(chosen);
					const n = chosen.length;
					const want = fill(plural(lang, w.chosen, n), {n,
						what: mix.map((c) => c.summary(w, lang)).join(w.and)});
					await page.waitForFunction((want) =>
						document.querySelector("#status").textContent === want, want,
					{timeout: 5000}).catch(async () => assert.equal(await status(page), want));
					// The classes add up to the files chosen.
					const counted = mix.reduce((s, c) => s + Object.keys(c.files).length, 0);
					assert.equal(counted, n);
					await page.locator("#clear").click();
					await page.waitForFunction(() =>
						document.querySelectorAll(".row").length === 0);
				}
			});
});

describe("clashes", () => {
	for (const lang of ["en", "fr", "de"])
		test(`inside and between groups, before and after Split, and the free ` +
			`name taken (${lang})`, async (t) => {
			const w = WORDS[lang];
			const page = await session(t, lang);
			const kinds = plural(lang, w.kinds.program, 2);
			const [lib, single, twins] = files(t, {
				"LIB.8xg": group(program("TESTWAIT"), variablefile(0x15,
					Buffer.from("DATA"), [1, 0, 7])),
				"TESTWAIT.8xp": program("TESTWAIT", [0x32]),
				"TWINS.8xg": group(program("TWIN"), program("TWIN", [0x33])),
			});
			await choose(page, [lib, single, twins]);
			await openall(page);
			const clash = (file) => rowof(page, file).locator(".clash");
			const between = fill(w.clash, {n: 2, name: "TESTWAIT", kinds,
				files: new Intl.ListFormat(lang).format(["LIB.8xg", "TESTWAIT.8xp"])});
			assert.equal(await clash("LIB.8xg").textContent(), between);
			assert.equal(await clash("TESTWAIT.8xp").textContent(), between);
			const inside = fill(w.clashinside, {n: 2, name: "TWIN", kinds,
				file: "TWINS.8xg"});
			assert.equal(await clash("TWINS.8xg").textContent(), inside);
			// The first to give the name keeps it; the other is offered the
			// first free name of its stem within 8 characters, in one click.
			const free = (file) => rowof(page, file).locator(".free");
			assert.equal(await free("LIB.8xg").isVisible(), false);
			assert.equal(await free("TESTWAIT.8xp").textContent(),
				fill(w.free, {name: "TESTWAI2"}));
			await free("TESTWAIT.8xp").click();
			assert.equal(await box(page, single).inputValue(), "TESTWAI2");
			assert.equal(await clash("TESTWAIT.8xp").isVisible(), false);
			assert.equal(await clash("LIB.8xg").isVisible(), false);
			// Inside a group, its own name box is offered the free name.
			assert.equal(await free("TWINS.8xg").textContent(),
				fill(w.free, {name: "TWIN2"}));
			await free("TWINS.8xg").click();
			assert.equal(await clash("TWINS.8xg").isVisible(), false);
			// Split, the parts clash between themselves, and the second
			// takes the free name.
			await split(page, twins, 2);
			const parts = page.locator(".row", {hasText: fill(w.partof,
				{file: "TWINS.8xg"})});
			assert.equal(await parts.nth(0).locator(".clash").textContent(),
				fill(w.clash, {n: 2, name: "TWIN", kinds, files:
					new Intl.ListFormat(lang).format(["TWIN.8xp", "TWIN.8xp"])}));
			await parts.nth(1).locator(".free").click();
			assert.equal(await parts.nth(1).locator(".name").inputValue(), "TWIN2");
			assert.equal(await page.locator(".clash:not([hidden])").count(), 0);
			await renameall(page, w);
			const members = await zipall(page);
			assert.deepEqual(members.map((m) => m.name),
				["LIB.8xg", "TESTWAI2.8xp", "TWIN.8xp", "TWIN2.8xp"]);
			const [, second] = entriesof(fs.readFileSync(twins));
			assert.deepEqual(members[3].bytes, consolerename(partfile(t,
				withentries(fs.readFileSync(twins), [second])), "TWIN2").written);
			assert.deepEqual(members[1].bytes,
				consolerename(single, "TESTWAI2").written);
			assert.deepEqual(await violations(page), []);
		});
});

describe("naming many", () => {
	for (const lang of ["en", "fr", "de"])
		test(`the selected rows, and a split group's parts, with a prefix and ` +
			`a number (${lang})`, async (t) => {
			const w = WORDS[lang];
			const page = await session(t, lang);
			const chosen = files(t, {
				"A.8xp": programfile(100, "A"), "B.8xp": programfile(101, "B"),
				"S.8xs": variablefile(4, [0xaa, 0x00], [1, 0, 0x41]),
				"C.8xp": programfile(102, "C"),
				"G.8xg": group(program("GA"), program("GB")),
			});
			await choose(page, chosen);
			for (const file of chosen.slice(0, 4))
				await rowof(page, file).locator(".pick").check();
			await page.locator("#prefix").fill("CLS");
			await page.locator("#number").click();
			assert.deepEqual(await Promise.all(chosen.slice(0, 4).map((file) =>
				box(page, file).inputValue())), ["CLS01", "CLS02", "CLS03", "CLS04"]);
			// Each checked against its type's rule: a string cannot be CLS03.
			assert.equal(await box(page, chosen[2]).getAttribute("aria-invalid"), "true");
			assert.equal(await box(page, chosen[0]).getAttribute("aria-invalid"), null);
			assert.equal(await status(page), fill(plural(lang, w.numbered, 4),
				{n: 4, first: "CLS01", last: "CLS04"}) +
				fill(plural(lang, w.numberedgated, 1), {n: 1}));
			// A prefix that leaves no room for the number is refused.
			await page.locator("#prefix").fill("TOOLONG");
			await page.locator("#number").click();
			assert.equal(await status(page), fill(plural(lang, w.prefixroom, 6), {n: 6}));
			for (const file of chosen.slice(0, 4))
				await rowof(page, file).locator(".pick").uncheck();
			// A split group's parts, picked from the group's row.
			await split(page, "G.8xg", 2);
			const parts = page.locator(".row", {hasText: fill(w.partof, {file: "G.8xg"})});
			await rowof(page, "G.8xg").locator(".pick").check();
			await page.locator("#prefix").fill("P");
			await page.locator("#number").click();
			assert.deepEqual([await parts.nth(0).locator(".name").inputValue(),
				await parts.nth(1).locator(".name").inputValue()], ["P01", "P02"]);
			await renameall(page, w);
			const members = await zipall(page);
			assert.deepEqual(members.map((m) => m.name),
				["CLS01.8xp", "CLS02.8xp", "CLS04.8xp", "P01.8xp", "P02.8xp"]);
			for (const [i, name] of [[0, "CLS01"], [1, "CLS02"], [3, "CLS04"]])
				assert.deepEqual(members.find((m) => m.name === `${name}.8xp`).bytes,
					consolerename(chosen[i], name).written);
		});
});

describe("a group after Split", () => {
	test("stands down for its parts in Rename and Download all, unless it " +
		"is asked for again", async (t) => {
		const w = WORDS.en;
		const page = await session(t, "en");
		const made = group(program("FIRST"), variablefile(0x15, Buffer.from("Data"),
			[2, 0, 1, 2]));
		const [mine] = files(t, {"CLIBS.8xg": made});
		const groups = [mine, ...samples().filter((file) =>
			path.basename(file) === "CLIBS.8xg")];
		if (groups.length === 1)
			t.diagnostic("ZIRADA_SAMPLES names no CLIBS.8xg: the group made here only");
		const chosen = groups.map((file, i) => {
			const [copy] = files(t, {[i === 0 ? "CLIBS.8xg" : "SAMPLE.8xg"]:
				fs.readFileSync(file)});
			return copy;
		});
		await choose(page, chosen);
		// Renamed whole, a group keeps its own file name.
		await box(page, chosen[0]).fill("NEWFIRST");
		await renameall(page, w);
		assert.equal((await download(page, chosen[0])).name, "CLIBS.8xg");
		const parts = [];
		for (const file of chosen) {
			const name = path.basename(file);
			const entries = entriesof(fs.readFileSync(file));
			await split(page, file, entries.length);
			const rows = page.locator(".row", {hasText: fill(w.partof, {file: name})});
			assert.equal(await rowof(page, file).locator(".stood").textContent(),
				fill(plural("en", w.splitstands, entries.length), {n: entries.length}));
			assert.equal(await rowof(page, file).locator(".download").isVisible(), false);
			for (const [i, entry] of entries.entries())
				parts.push({file: partfile(t, withentries(fs.readFileSync(file), [entry])),
					name: await rows.nth(i).locator(".now").textContent()});
		}
		await renameall(page, w);
		assert.match(await status(page), new RegExp(
			fill(plural("en", w.skipped.stood, chosen.length), {n: chosen.length}).replace(/[.()]/g, "\\$&")));
		for (const file of chosen)
			assert.equal(await rowof(page, file).locator(".download").isVisible(), false);
		const members = await zipall(page);
		assert.equal(members.length, parts.length);
		assert.ok(!members.some((m) => m.name.endsWith(".8xg")));
		for (const [i, part] of parts.entries()) {
			assert.deepEqual(members[i].bytes, consolerename(part.file,
				Buffer.from(part.name.replace("θ", "["))).written, part.name);
		}
		// The group itself asked for again: it is renamed and zipped, its
		// parts left out.
		await (await open(page, chosen[0])).locator(".whole").click();
		await page.getByRole("status").filter({hasText: /^The whole group/}).waitFor();
		await renameall(page, w);
		// Alone in the list, the group has its own link and no Download all.
		const again = chosen.length > 1 ? await zipall(page) :
			[await download(page, chosen[0])];
		assert.deepEqual(again.map((m) => m.name).filter((n) => n.endsWith(".8xg")),
			["CLIBS.8xg"]);
		assert.deepEqual(again[0].bytes, consolerename(chosen[0], "NEWFIRST").written);
		assert.equal(again.length, parts.length - 2 + 1);
	});

	// Given back as it was chosen, beside the group's renamed parts: in
	// Download all, but no work of the student's to lose.
	for (const lang of ["en", "fr", "de"])
		test(`a part that keeps its one name is in Download all, and no renamed ` +
			`file to lose (${lang})`, async (t) => {
			const w = WORDS[lang];
			const page = await session(t, lang);
			const settings = (value) => variablefile(0x0f, [...Buffer.from("Window")],
				[1, 0, value]);
			const [lib, alone] = files(t, {"LIB.8xg": group(program("FIRST"), settings(0)),
				"WIN.8xw": settings(1)});
			await choose(page, [lib, alone]);
			await split(page, lib, 2);
			await renameall(page, w);
			const parts = page.locator(".row", {hasText: fill(w.partof, {file: "LIB.8xg"})});
			const kept = await parts.nth(1).locator(".file").getAttribute("title");
			assert.equal(await rowof(page, kept).locator(".download").isVisible(), true);
			// The renamed program alone would be lost.
			assert.equal(await page.evaluate(asksbeforeleaving), true);
			await page.locator("#clear").click();
			assert.equal(await page.locator("#clearingsaid").textContent(),
				`${fill(plural(lang, w.lose.renamed, 1), {n: 1})} ${w.clearask}`);
			await page.getByRole("dialog").getByRole("button", {name: w.shell.keep}).click();
			const first = await parts.nth(0).locator(".file").getAttribute("title");
			const [firstentry, keptentry] = entriesof(fs.readFileSync(lib));
			assert.deepEqual((await download(page, first)).bytes, consolerename(partfile(t,
				withentries(fs.readFileSync(lib), [firstentry])), "FIRST").written);
			assert.equal(await page.evaluate(asksbeforeleaving), false);
			const members = await zipall(page);
			assert.deepEqual(members.map((m) => m.name), [first, kept, "WIN.8xw"]);
			assert.deepEqual(members[1].bytes, withentries(fs.readFileSync(lib), [keptentry]));
			assert.deepEqual(members[2].bytes, fs.readFileSync(alone));
			await page.locator("#clear").click();
			await page.waitForFunction(() => document.querySelectorAll(".row").length === 0);
		});
});

// Holds the making of rows at the nth file found out about, once those
// before it are in the list: a moment passes at the one before, after
// which the page puts the rows made in it and counts them.
async function holdrows(page, n) {
	await page.evaluate((n) => {
		window.hold = new Promise((resolve) => (window.release = resolve));
		window.inspected = 0;
		const inspect = program.inspect;
		program.inspect = async (bytes) => {
			const i = ++window.inspected;
			if (i === n - 1)
				for (const until = performance.now() + 60; performance.now() < until;)
					;
			if (i === n)
				await window.hold;
			return inspect(bytes);
		};
	}, n);
	return () => page.waitForFunction((n) => window.inspected >= n, n);
}

describe("long work", () => {
	test("a rename during Download all: the ZIP holds the names as they were, " +
		"and the row stays unsaved", async (t) => {
		const w = WORDS.en;
		const page = await session(t, "en");
		const chosen = files(t, {"A.8xp": programfile(100, "A"),
			"B.8xp": programfile(101, "B"), "C.8xp": programfile(102, "C")});
		await choose(page, chosen);
		for (const [i, file] of chosen.entries())
			await box(page, file).fill(`OLD${i}`);
		await renameall(page, w);
		// The ZIP, its members taken, waits until the test lets it go.
		await page.evaluate(() => {
			window.hold = new Promise((resolve) => (window.release = resolve));
			const zip = program.zip;
			program.zip = async () => {
				await window.hold;
				return zip();
			};
			window.statuses = [];
			new MutationObserver(() => window.statuses.push(
				document.querySelector("#status").textContent))
				.observe(document.querySelector("#status"),
					{childList: true, characterData: true, subtree: true});
		});
		const saved = page.waitForEvent("download");
		await page.locator("#all").click();
		// Renamed from its own line while the ZIP is made.
		await box(page, chosen[1]).fill("NEW1");
		await box(page, chosen[1]).press("Enter");
		await rowof(page, chosen[1]).locator(".download")
			.filter({hasText: "NEW1"}).waitFor();
		await page.evaluate(() => window.release());
		const members = readzip(await (await saved).path());
		assert.deepEqual(members.map((m) => m.name), ["OLD0.8xp", "OLD1.8xp", "OLD2.8xp"]);
		assert.deepEqual(members[1].bytes, consolerename(chosen[1], "OLD1").written);
		const zipped = fill(w.zipped.other, {name: w.zipname, n: 3}) +
			fill(w.zippedbefore.one, {n: 1});
		await page.waitForFunction((zipped) => window.statuses.includes(zipped), zipped);
		// The row renamed since would be lost: Clear asks.
		await page.locator("#clear").click();
		assert.equal(await page.locator("#clearingsaid").textContent(),
			`${fill(w.lose.renamed.one, {n: 1})} ${w.clearask}`);
		await page.getByRole("dialog").getByRole("button", {name: w.shell.keep}).click();
		assert.deepEqual((await download(page, chosen[1])).bytes,
			consolerename(chosen[1], "NEW1").written);
		// Downloaded by its link now, nothing is left to lose.
		await page.locator("#clear").click();
		await page.waitForFunction(() => document.querySelectorAll(".row").length === 0);
	});

	test("Clear during a long Rename stops it: no line about rows that are " +
		"gone, and no link left alive", async (t) => {
		const w = WORDS.en;
		const page = await session(t, "en");
		const chosen = files(t, Object.fromEntries(Array.from({length: 30},
			(_, i) => [`P${i}.8xp`, programfile(100 + i, `P${i}`)])));
		await choose(page, chosen);
		await page.evaluate(() => {
			window.hold = new Promise((resolve) => (window.release = resolve));
			const rename = program.rename;
			let runs = 0;
			program.rename = async (...args) => {
				if (++runs === 10)
					await window.hold;
				return rename(...args);
			};
			window.addresses = [];
			const create = URL.createObjectURL;
			URL.createObjectURL = (blob) => {
				const url = create.call(URL, blob);
				window.addresses.push(url);
				return url;
			};
		});
		for (const file of chosen.slice(0, 3))
			await box(page, file).fill("NEW");
		await page.locator("#rename").click();
		await page.waitForFunction(() =>
			document.querySelectorAll(".row .download:not([hidden])").length >= 5);
		await page.locator("#clear").click();
		await page.getByRole("dialog").getByRole("button", {name: w.shell.clear})
			.click();
		await page.getByRole("status").filter({hasText: /^The list is empty/}).waitFor();
		const addresses = await page.evaluate(() => window.addresses.length);
		await page.evaluate(() => window.release());
		await new Promise((resolve) => setTimeout(resolve, 300));
		assert.equal(await status(page), w.cleared);
		assert.equal(await page.locator(".row").count(), 0);
		assert.equal(await page.evaluate(() => window.addresses.length), addresses);
		// A new choice after it is a list of its own.
		await choose(page, chosen.slice(0, 2));
		assert.equal(await status(page), fill(w.chosen.other, {n: 2,
			what: fill(w.counted, {n: 2, kinds: w.kinds.program.other})}));
	});

	test("Clear while files are read stops the reading, and a new choice " +
		"after it is heard", async (t) => {
		const w = WORDS.en;
		const page = await session(t, "en");
		const first = files(t, {"ONE.8xp": programfile(100, "ONE"),
			"TWO.8xp": programfile(101, "TWO")});
		const many = files(t, Object.fromEntries(Array.from({length: 200},
			(_, i) => [`R${i}.8xp`, programfile(100 + i, `R${i}`)])));
		await choose(page, first);
		await page.evaluate(() => {
			window.hold = new Promise((resolve) => (window.release = resolve));
			window.reads = 0;
			const contents = rows.contents;
			rows.contents = async (file) => {
				if (++window.reads >= 10)
					await window.hold;
				return contents(file);
			};
		});
		await page.locator("#files").setInputFiles(many);
		await page.waitForFunction(() => window.reads >= 10);
		// Nothing would be lost: the list is emptied at once.
		await page.locator("#clear").click();
		await page.getByRole("status").filter({hasText: /^The list is empty/}).waitFor();
		const reads = await page.evaluate(() => window.reads);
		await page.evaluate(() => window.release());
		await new Promise((resolve) => setTimeout(resolve, 300));
		assert.equal(await status(page), w.cleared);
		assert.equal(await page.locator(".row").count(), 0);
		assert.equal(await page.evaluate(() => window.reads), reads,
			"no file is read for the list that was cleared");
		await choose(page, first);
		assert.equal(await status(page), fill(w.chosen.other, {n: 2,
			what: fill(w.counted, {n: 2, kinds: w.kinds.program.other})}));
	});

	test("Clear while rows are made asks about the work on those made, and " +
		"leaves none of them", async (t) => {
		const w = WORDS.en;
		const page = await session(t, "en");
		const many = files(t, Object.fromEntries(Array.from({length: 40},
			(_, i) => [`M${i}.8xp`, programfile(100 + i, `M${i}`)])));
		const held = await holdrows(page, 20);
		await page.evaluate(() => {
			window.made = new Set();
			const create = URL.createObjectURL;
			URL.createObjectURL = (blob) => {
				const url = create.call(URL, blob);
				window.made.add(url);
				return url;
			};
			const revoke = URL.revokeObjectURL;
			URL.revokeObjectURL = (url) => {
				window.made.delete(url);
				revoke.call(URL, url);
			};
		});
		await page.locator("#files").setInputFiles(many);
		await held();
		// What is said meanwhile counts the files found out about.
		assert.equal(await status(page), fill(w.checking.other, {done: 20, n: 40}));
		await box(page, many[0]).fill("MINE");
		await box(page, many[1]).fill("YOURS");
		await box(page, many[1]).press("Enter");
		await rowof(page, "M1.8xp").locator(".download").waitFor();
		await page.locator("#clear").click();
		assert.equal(await page.locator("#clearingsaid").textContent(),
			`${fill(w.lose.renamed.one, {n: 1})} ${fill(w.lose.typed.one, {n: 1})} ` +
			w.clearask);
		await page.getByRole("dialog").getByRole("button", {name: w.shell.clear})
			.click();
		await page.getByRole("status").filter({hasText: /^The list is empty/}).waitFor();
		await page.evaluate(() => window.release());
		await new Promise((resolve) => setTimeout(resolve, 300));
		assert.equal(await status(page), w.cleared);
		assert.equal(await page.locator(".row").count(), 0);
		assert.equal(await page.evaluate(() => window.made.size), 0,
			"no address of a row that is gone is left alive");
	});

	test("a language switch while rows are made rewords every row, once all " +
		"are made", async (t) => {
		const page = await session(t, "fr-FR");
		const made = {};
		for (let i = 0; i < 10; i++)
			made[`I${i}.8xi`] = variablefile(7, [0x60, i], [1, 0, i]);
		for (let i = 0; i < 30; i++)
			made[`P${i}.8xp`] = programfile(100 + i, `P${i}`);
		const chosen = files(t, made);
		const held = await holdrows(page, 20);
		await page.locator("#files").setInputFiles(chosen);
		await held();
		assert.equal(await box(page, "I2.8xi").inputValue(), "Img3");
		await page.locator("#language").selectOption({label: "English"});
		await page.evaluate(() => window.release());
		await page.waitForFunction(() => document.documentElement.dataset.worded === "en");
		for (let i = 0; i < 10; i++) {
			const name = box(page, `I${i}.8xi`);
			assert.equal(await name.inputValue(), `Pic${(i + 1) % 10}`);
			assert.equal(await name.getAttribute("aria-invalid"), null);
			assert.equal(await name.getAttribute("aria-label"),
				fill(WORDS.en.newnamefor, {file: `I${i}.8xi`}));
		}
		await renameall(page, WORDS.en);
		assert.equal(await status(page), "Renamed 40 of 40.");
	});

	test("Clear's question during a long Rename stays true while it is open",
		async (t) => {
		const w = WORDS.en;
		const page = await session(t, "en");
		const chosen = files(t, Object.fromEntries(Array.from({length: 600},
			(_, i) => [`P${i}.8xp`, programfile(100, `P${i}`)])));
		await page.locator("#files").setInputFiles(chosen);
		await page.getByRole("status").filter({hasText: /^600 files/}).waitFor();
		// Each rename a moment long, as on a slow machine.
		await page.evaluate(() => {
			const rename = program.rename;
			program.rename = async (...args) => {
				await new Promise((resolve) => setTimeout(resolve, 5));
				return rename(...args);
			};
		});
		await page.locator("#rename").click();
		const links = page.locator(".row .download:not([hidden])");
		await page.waitForFunction(() =>
			document.querySelectorAll(".row .download:not([hidden])").length >= 20);
		await page.locator("#clear").click();
		await page.getByRole("dialog").waitFor();
		await new Promise((resolve) => setTimeout(resolve, 500));
		const n = await links.count();
		assert.ok(n < chosen.length, "the Rename waits while Clear asks");
		assert.equal(await page.locator("#clearingsaid").textContent(),
			plural("en", w.lose.renamed, n).replace("{n}", n) + " " + w.clearask);
		await new Promise((resolve) => setTimeout(resolve, 300));
		assert.equal(await links.count(), n);
		await page.getByRole("dialog").getByRole("button", {name: w.shell.clear})
			.click();
		await page.getByRole("status").filter({hasText: /^The list is empty/}).waitFor();
		assert.equal(await page.locator(".row").count(), 0);
	});
});
