// The page in each of its languages, as a student whose browser speaks it
// meets it: the main paths worded from that language's catalogue, names as
// that language's calculator spells them, downloads the same bytes as the
// console program's, and nothing left in English.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import {describe, test} from "node:test";
import {session as opensession, usebrowser} from "./support/driver.mjs";
import {files, groupfile, programfile, variablefile} from "./support/files.mjs";
import {consolerename, rowof, targets, violations} from "./support/harness.mjs";
import {catalogues as WORDS, example} from "./support/paths.mjs";

const fill = (text, values) => text.replace(/\{(\w+)\}/g, (_, key) => values[key]);
const capital = (text) => text.charAt(0).toUpperCase() + text.slice(1);

// Each text of a catalogue, plural forms and the shell's included.
function texts(words) {
	return Object.values(words).flatMap((value) =>
		typeof value === "object" ? texts(value) : [value]);
}

// The English sentences that a page in another language must not show:
// each run of words between placeholders, tags and commands that reads as
// English (three words or more, one of them in small letters: not a list
// of names such as "Debian, Ubuntu, Raspberry Pi OS").
const ENGLISH = [...new Set(texts(WORDS.en)
	.flatMap((text) => text.replace(/<code>.*?<\/code>/g, "{code}")
		.split(/\{\w+\}|<[^>]*>|@\w+@/))
	.map((part) => part.trim())
	.filter((part) => part.split(/\s+/).length >= 3 && /\b[a-z]{2,}\b/.test(part)))];

const chromium = usebrowser();

// The page opened by a browser set to a locale (see the driver's
// session), once it has its words.
async function session(t, options) {
	const opened = await opensession(chromium.browser, t, options);
	await opened.page.waitForFunction(() => document.documentElement.dataset.worded);
	return opened;
}

// A program, a damaged one, a picture (Pic1, 60 00) and a photo.
function fixtures(t) {
	const damaged = Buffer.from(programfile(200, "BROKEN"));
	damaged[damaged.length - 1] ^= 1;
	return files(t, {
		"HELLO.8xp": fs.readFileSync(example),
		"BROKEN.8xp": damaged,
		"PICTURE.8xi": variablefile(7, [0x60, 0x00], [0x02, 0x00, 1, 2]),
		"PHOTO.png": Buffer.from("89504e470d0a1a0a0000000d49484452", "hex"),
	});
}

async function choose(page, w, chosen) {
	await page.getByLabel(w.shell.chooser, {exact: true}).setInputFiles(chosen);
	for (const file of chosen)
		await rowof(page, path.basename(file)).locator(".kind")
			.filter({hasText: /./}).waitFor();
}

const box = (page, w, name) => rowof(page, name)
	.getByRole("textbox", {name: fill(w.newnamefor, {file: name}), exact: true});

async function renameall(page, w) {
	await page.getByRole("button", {name: w.shell.rename, exact: true}).click();
	const start = w.renamed.slice(0, w.renamed.indexOf("{"));
	await page.waitForFunction((start) =>
		document.querySelector("[role=status]").textContent.startsWith(start), start);
}

async function download(page, w, name, as) {
	const link = rowof(page, name).getByRole("link",
		{name: fill(w.download, {name: as}), exact: true});
	const [saved] = await Promise.all([page.waitForEvent("download"), link.click()]);
	assert.equal(saved.suggestedFilename(), as);
	return fs.readFileSync(await saved.path());
}

const shown = (page) => page.evaluate(() => document.body.innerText);

// A group of a program and a picture, for the Split button.
const gamegroup = () => groupfile([programfile(200, "GAME"),
	variablefile(7, [0x60, 0x00], [0x02, 0x00, 1, 2])]);

// Opens what every row says at length.
async function openall(page) {
	const closed = page.locator("#rows .more[aria-expanded=false]");
	while (await closed.count() > 0)
		await closed.first().click();
}

// The visible buttons, disclosures' summaries and headings (but the rows'
// file names) whose label takes more than one line, or that end past the
// screen's right edge: [label, lines, right].
function unfit(page) {
	return page.evaluate(() => [...document.querySelectorAll(
		"button, summary, h1, h2:not(.file), h3")]
		.filter((button) => button.getClientRects().length > 0)
		.map((button) => {
			const label = document.createRange();
			label.selectNodeContents(button);
			const lines = new Set([...label.getClientRects()]
				.filter((line) => line.width > 0).map((line) => Math.round(line.bottom)));
			return [button.textContent.trim(), lines.size,
				Math.round(button.getBoundingClientRect().right)];
		})
		.filter(([, lines, right]) => lines > 1 || right > window.innerWidth));
}

for (const [lang, w] of Object.entries(WORDS)) {
	describe(`the page in ${lang}`, () => {
		test("opens in the browser's language and words the main paths from " +
			"its catalogue", async (t) => {
			const {page} = await session(t, {locale: `${lang}-XX`});
			assert.equal(await page.evaluate(() => document.documentElement.lang), lang);
			assert.equal(await page.title(), w.shell.title);
			const [hello, broken, picture, photo] = fixtures(t);
			await choose(page, w, [hello, broken, picture, photo]);
			assert.match(await page.getByRole("status").textContent(),
				new RegExp(w.kinds.picture.one));

			// What each file is, and the picture's name as the calculator
			// set to this language shows it.
			await openall(page);
			assert.equal(await rowof(page, "HELLO.8xp").locator(".what").textContent(),
				capital(w.kinds.program.one) + ".");
			assert.match(await rowof(page, "BROKEN.8xp").locator(".what").textContent(),
				new RegExp(w.damage.checksum.replace(/[.()]/g, "\\$&")));
			assert.equal(await rowof(page, "PHOTO.png").locator(".what").textContent(),
				fill(w.foreign.png, {file: "PHOTO.png"}));
			const fr = lang === "fr";
			assert.equal(await rowof(page, "PICTURE.8xi").locator(".now").textContent(),
				fr ? "Img1" : "Pic1");

			// A name the calculator cannot take, and why.
			await box(page, w, "HELLO.8xp").fill("9LIVES");
			assert.equal(await rowof(page, "HELLO.8xp").locator(".note").textContent(),
				fill(w.flaws.digit, {char: "9", name: "9LIVES"}) + " " + w.rules.program);

			// Names typed in this language's spelling and in English give
			// the console program's bytes.
			await box(page, w, "HELLO.8xp").fill("WORLD");
			await box(page, w, "PICTURE.8xi").fill(fr ? "Img3" : "Pic3");
			await renameall(page, w);
			assert.equal(await rowof(page, "HELLO.8xp").locator(".outcome").textContent(),
				fill(w.done, {name: "WORLD.8xp"}));
			assert.deepEqual(await download(page, w, "HELLO.8xp", "WORLD.8xp"),
				consolerename(hello, "WORLD").written);
			const pic3 = consolerename(picture, Buffer.from([0x60, 0x02])).written;
			assert.deepEqual(await download(page, w, "PICTURE.8xi",
				`${fr ? "Img3" : "Pic3"}.8xi`), pic3);
			// Both renamed files in one ZIP, named in the language.
			const all = page.getByRole("button",
				{name: fill(w.downloadall.other, {n: 2}), exact: true});
			const [zip] = await Promise.all([page.waitForEvent("download"), all.click()]);
			assert.equal(zip.suggestedFilename(), w.zipname);
			assert.equal(fs.readFileSync(await zip.path()).subarray(0, 4).toString("latin1"),
				"PK\x03\x04");
			await page.waitForFunction((text) =>
				document.querySelector("[role=status]").textContent === text,
			fill(w.zipped.other, {name: w.zipname, n: 2}));
			assert.equal(await rowof(page, "BROKEN.8xp").locator(".outcome").textContent(),
				w.helddamaged);
			await rowof(page, "BROKEN.8xp").getByRole("button",
				{name: fill(w.anywayfor, {file: "BROKEN.8xp"}), exact: true}).click();
			await page.waitForFunction((text) =>
				document.querySelector("[role=status]").textContent === text,
			fill(w.renamedanyway, {file: "BROKEN.8xp"}));

			assert.deepEqual(await violations(page), []);
			if (lang !== "en") {
				const text = await shown(page);
				assert.deepEqual(ENGLISH.filter((s) => text.includes(s)), [],
					"English left on the page");
			}
		});

		test("names counted in the bytes they hold, refused with the character " +
			"that makes it so, and the kind named after Rename anyway", async (t) => {
			const {page} = await session(t, {locale: lang});
			const [picture, string] = files(t, {
				"PICTURE.8xi": variablefile(7, [0x60, 0x00], [0x02, 0x00, 1, 2]),
				"STRING.8xs": variablefile(4, [0xaa, 0x00], [0x01, 0x00, 0x41]),
			});
			await choose(page, w, [picture, string]);
			await box(page, w, "PICTURE.8xi").fill(lang === "fr" ? "Img3" : "Pic3");
			assert.equal(await rowof(page, "PICTURE.8xi").locator(".count").textContent(),
				fill(w.bytes.other, {n: 2}));
			await box(page, w, "STRING.8xs").fill("Chaîne2");
			assert.equal(await rowof(page, "STRING.8xs").locator(".note").textContent(),
				fill(w.flaws.character, {char: "î", name: "Chaîne2"}) + " " + w.rules.string);
			await box(page, w, "PICTURE.8xi").fill("MYPIC");
			await renameall(page, w);
			const row = rowof(page, "PICTURE.8xi");
			await row.getByRole("button", {name: fill(w.anywayfor, {file: "PICTURE.8xi"}),
				exact: true}).click();
			await row.getByRole("link").waitFor();
			await openall(page);
			assert.equal(await row.locator(".outcome").textContent(), fill(w.anywayname,
				{name: "MYPIC", file: "MYPIC.8xi", the: w.kinds.picture.the}));
			assert.equal(await row.locator(".printed summary").textContent(), w.shell.printed);
			assert.equal(await page.locator("#help").locator("xpath=..").locator("summary")
				.textContent(), w.shell.help);
		});

		test("axe finds nothing with a group's row open and closed", async (t) => {
			const {page} = await session(t, {locale: lang});
			const [group] = files(t, {"GROUP.8xg": gamegroup()});
			await choose(page, w, [group]);
			const more = rowof(page, "GROUP.8xg").getByRole("button",
				{name: fill(w.detailsfor, {file: "GROUP.8xg"}), exact: true});
			assert.deepEqual(await violations(page), [], "closed");
			await more.click();
			await rowof(page, "GROUP.8xg").getByRole("button",
				{name: fill(w.splitfor, {file: "GROUP.8xg"}), exact: true}).waitFor();
			assert.deepEqual(await violations(page), [], "open");
		});

		test("every button's, summary's and heading's label on one line at 320 px",
			async (t) => {
			const {page} = await session(t, {locale: lang,
				viewport: {width: 320, height: 640}});
			const [hello, broken, picture] = fixtures(t);
			const [group] = files(t, {"GROUP.8xg": gamegroup()});
			await choose(page, w, [hello, broken, picture, group]);
			// Rename anyway on two rows, Split on one, Download all for two.
			await box(page, w, "HELLO.8xp").fill("MY GAME");
			await renameall(page, w);
			await page.getByRole("button", {name: fill(w.downloadall.other, {n: 2}),
				exact: true}).waitFor();
			assert.deepEqual(await unfit(page), [], "rows closed");
			await openall(page);
			await page.locator(".printed summary:visible").first().waitFor();
			assert.deepEqual(await unfit(page), [], "rows open");
			await page.getByRole("button", {name: w.shell.clear, exact: true}).click();
			await page.getByRole("dialog").waitFor();
			assert.deepEqual(await unfit(page), [], "asked before clearing");
			await page.getByRole("button", {name: w.shell.keep, exact: true}).click();
			// Split: the group's row offers it whole again; a name that
			// one of its parts has too gets a free name offered.
			await page.getByRole("button", {name: fill(w.splitfor, {file: "GROUP.8xg"}),
				exact: true}).click();
			await rowof(page, "GROUP.8xg").locator(".whole").waitFor();
			await box(page, w, "HELLO.8xp").fill("GAME");
			await openall(page);
			await rowof(page, "GAME.8xp").locator(".free").waitFor();
			assert.deepEqual(await unfit(page), [], "after Split");
		});
	});
}

// The rows' file names whose last characters (what tells PROGRAMME01.8xp
// from PROGRAMME02.8xp) are not all on screen.
function endshidden() {
	return [...document.querySelectorAll("#rows .file")].filter((heading) => {
		const walker = document.createTreeWalker(heading, NodeFilter.SHOW_TEXT);
		let last = null;
		while (walker.nextNode())
			last = walker.currentNode;
		const end = document.createRange();
		end.setStart(last, Math.max(0, last.length - 6));
		end.setEnd(last, last.length);
		const shown = end.getBoundingClientRect();
		const box = heading.getBoundingClientRect();
		return shown.left < box.left - 0.5 || shown.right > box.right + 0.5;
	}).map((heading) => heading.textContent);
}

// Rows as a class's batch has them: renamed, needing Rename anyway, damaged,
// refused, a long file name; on a phone, a small tablet and a laptop.
for (const lang of ["en", "fr", "de"]) {
	test(`in ${lang}, a row is one line on a laptop and at most three on a ` +
		"phone, every control and link at least 24 by 24 px", async (t) => {
		const w = WORDS[lang];
		const {page} = await session(t, {locale: lang,
			viewport: {width: 320, height: 640}});
		const made = [...fixtures(t), ...files(t, {
			"A_LONG_FILE_NAME_FROM_THE_TEACHER.8xp": programfile(300, "LONG"),
			"SPACE.8xp": programfile(301, "SPACE"),
			"PROGRAMME01.8xp": programfile(302, "PROG01"),
			"PROGRAMME02.8xp": programfile(303, "PROG02")})];
		await choose(page, w, made);
		await box(page, w, "SPACE.8xp").fill("MY GAME");
		await box(page, w, "A_LONG_FILE_NAME_FROM_THE_TEACHER.8xp").fill("ABCDEFGH");
		await box(page, w, "HELLO.8xp").fill("WORLD");
		await box(page, w, "HELLO.8xp").press("Enter");
		await rowof(page, "HELLO.8xp").getByRole("link").waitFor();
		await box(page, w, "A_LONG_FILE_NAME_FROM_THE_TEACHER.8xp").press("Enter");
		await rowof(page, "A_LONG_FILE_NAME_FROM_THE_TEACHER.8xp").getByRole("link")
			.waitFor();
		for (const [width, most] of [[320, 3], [430, 3], [1280, 1]]) {
			await page.setViewportSize({width, height: 800});
			const {small, lines} = await page.evaluate(targets);
			assert.deepEqual(small, [], `controls under 24 px at ${width} px`);
			assert.deepEqual(lines.filter(([, n]) => n > most), [],
				`rows of more than ${most} lines at ${width} px`);
			assert.deepEqual(await page.evaluate(endshidden), [],
				`file names whose end is cut at ${width} px`);
		}
		assert.equal(await rowof(page, "PROGRAMME02.8xp").locator(".file")
			.getAttribute("title"), "PROGRAMME02.8xp");
		await rowof(page, "PROGRAMME02.8xp").getByRole("button",
			{name: fill(w.detailsfor, {file: "PROGRAMME02.8xp"}), exact: true}).click();
		assert.match(await rowof(page, "PROGRAMME02.8xp").locator(".about").innerText(),
			/PROGRAMME02\.8xp/);
	});
}

describe("the page's languages", () => {
	test("French names typed the English way give the same bytes", async (t) => {
		const {page} = await session(t, {locale: "fr-FR"});
		const w = WORDS.fr;
		const made = files(t, {
			"G.8xd": variablefile(8, [0x61, 0x00], [0x02, 0x00, 1, 2]),
			"S.8xs": variablefile(4, [0xaa, 0x00], [0x01, 0x00, 0x41]),
		});
		await choose(page, w, made);
		await openall(page);
		assert.equal(await rowof(page, "G.8xd").locator(".now").textContent(), "BDG1");
		assert.equal(await rowof(page, "S.8xs").locator(".now").textContent(), "Chaine1");
		await box(page, w, "G.8xd").fill("GDB0");
		await box(page, w, "S.8xs").fill("Str9");
		await renameall(page, w);
		assert.deepEqual(await download(page, w, "G.8xd", "BDG0.8xd"),
			consolerename(made[0], Buffer.from([0x61, 0x09])).written);
		assert.deepEqual(await download(page, w, "S.8xs", "Chaine9.8xs"),
			consolerename(made[1], Buffer.from([0xaa, 0x08])).written);
	});

	test("French before names that begin with a vowel: nothing to elide",
		async (t) => {
			const {page} = await session(t, {locale: "fr-FR"});
			const w = WORDS.fr;
			const [ecole] = files(t, {"ÉCOLE.8xp": fs.readFileSync(example)});
			await choose(page, w, [ecole]);
			const row = rowof(page, "ÉCOLE.8xp");
			assert.equal(await row.getByRole("button", {name: "θ"}).getAttribute("aria-label"),
				"Insérer θ dans le nouveau nom du fichier ÉCOLE.8xp");
			await box(page, w, "ÉCOLE.8xp").fill("école");
			assert.equal(await row.locator(".note").textContent(),
				"La calculatrice n’accepte pas le caractère É dans ÉCOLE. " + w.rules.program);
			await box(page, w, "ÉCOLE.8xp").fill("1ÉCOLE");
			assert.match(await row.locator(".note").textContent(),
				/^La calculatrice n’accepte pas de chiffre en tête\u00a0: 1ÉCOLE commence par 1\./);
			await box(page, w, "ÉCOLE.8xp").fill("ÉCOLE");
			await renameall(page, w);
			await row.getByRole("button", {name: fill(w.anywayfor, {file: "ÉCOLE.8xp"}),
				exact: true}).click();
			await row.getByRole("link").waitFor();
			await openall(page);
			assert.equal(await row.locator(".outcome").textContent(),
				"Renommé quand même en ÉCOLE, dans le fichier ÉCOLE.8xp\u00a0: la " +
				"calculatrice risque de mal afficher ce nom, ou de ne plus pouvoir " +
				"utiliser ni supprimer le programme.");
		});

	test("Portuguese as Portugal writes it: 0 bytes, 1500 bytes", async (t) => {
		const {page} = await session(t, {locale: "pt-PT"});
		const w = WORDS.pt;
		const [hello, big] = files(t, {"HELLO.8xp": fs.readFileSync(example),
			"BIG.8xp": programfile(1498, "BIG")});
		await choose(page, w, [hello, big]);
		await box(page, w, "HELLO.8xp").fill("");
		assert.equal(await rowof(page, "HELLO.8xp").locator(".count").textContent(),
			"0 bytes");
		await openall(page);
		assert.equal(await rowof(page, "BIG.8xp").locator(".size").textContent(),
			"1500 bytes");
	});

	test("switching language rewords the list in place and is remembered",
		async (t) => {
			const {page} = await session(t, {locale: "en-GB"});
			const [hello, , picture] = fixtures(t);
			await choose(page, WORDS.en, [hello, picture]);
			await box(page, WORDS.en, "HELLO.8xp").fill("WORLD");
			await renameall(page, WORDS.en);
			const w = WORDS.fr;
			await page.getByRole("combobox", {name: WORDS.en.shell.language})
				.selectOption({label: "Français"});
			await page.waitForFunction(() =>
				document.documentElement.dataset.worded === "fr");
			assert.equal(await page.evaluate(() => document.documentElement.lang), "fr");
			assert.equal(await page.title(), w.shell.title);
			assert.equal(await box(page, w, "HELLO.8xp").inputValue(), "WORLD");
			await openall(page);
			assert.equal(await rowof(page, "PICTURE.8xi").locator(".now").textContent(),
				"Img1");
			assert.equal(await rowof(page, "HELLO.8xp").locator(".outcome").textContent(),
				fill(w.done, {name: "WORLD.8xp"}));
			assert.match(await page.getByRole("status").textContent(),
				new RegExp("^" + w.renamed.slice(0, w.renamed.indexOf("{"))));
			const text = await shown(page);
			assert.deepEqual(ENGLISH.filter((s) => text.includes(s)), []);
			assert.deepEqual(await download(page, w, "HELLO.8xp", "WORLD.8xp"),
				consolerename(hello, "WORLD").written);
			await page.reload();
			await page.waitForFunction(() => document.documentElement.dataset.ready);
			assert.equal(await page.evaluate(() => document.documentElement.lang), "fr");
			assert.equal(await page.getByRole("combobox", {name: w.shell.language})
				.inputValue(), "fr");

			// And back: the English shell texts, as the build put them in.
			await page.getByRole("combobox", {name: w.shell.language})
				.selectOption({label: "English"});
			await page.waitForFunction(() =>
				document.documentElement.dataset.worded === "en");
			assert.equal(await page.title(), WORDS.en.shell.title);
			assert.equal(await page.locator(".lead").innerHTML(), WORDS.en.shell.lead);
			await page.getByRole("button", {name: WORDS.en.shell.rename, exact: true})
				.waitFor();
		});

	test("without DecompressionStream (older Safari and Firefox): the menu, " +
		"English and French, the same bytes", async (t) => {
		const {page} = await session(t, {locale: "en-GB",
			init: () => delete window.DecompressionStream});
		assert.equal(await page.evaluate(() => typeof DecompressionStream), "undefined");
		const [hello, , picture] = fixtures(t);
		await choose(page, WORDS.en, [hello]);
		await box(page, WORDS.en, "HELLO.8xp").fill("WORLD");
		await renameall(page, WORDS.en);
		assert.deepEqual(await download(page, WORDS.en, "HELLO.8xp", "WORLD.8xp"),
			consolerename(hello, "WORLD").written);
		const w = WORDS.fr;
		await page.getByRole("combobox", {name: WORDS.en.shell.language})
			.selectOption({label: "Français"});
		await page.waitForFunction(() => document.documentElement.dataset.worded === "fr");
		await choose(page, w, [picture]);
		await box(page, w, "PICTURE.8xi").fill("Img3");
		await renameall(page, w);
		assert.deepEqual(await download(page, w, "PICTURE.8xi", "Img3.8xi"),
			consolerename(picture, Buffer.from([0x60, 0x02])).written);
	});

	test("nothing off a 320 px screen in the longest language", async (t) => {
		const longest = Object.entries(WORDS).map(([lang, w]) =>
			[lang, texts(w).join("").length]).sort((a, b) => b[1] - a[1])[0][0];
		const w = WORDS[longest];
		const {page} = await session(t, {locale: longest,
			viewport: {width: 320, height: 640}});
		const made = fixtures(t);
		await choose(page, w, made);
		await box(page, w, "HELLO.8xp").fill("A".repeat(40));
		await renameall(page, w);
		const wide = await page.evaluate(() => [...document.querySelectorAll("body *")]
			.filter((e) => e.getClientRects().length > 0 &&
				e.getBoundingClientRect().right > window.innerWidth + 0.5)
			.map((e) => e.outerHTML.slice(0, 80)));
		assert.deepEqual(wide, [], `off the screen in ${longest}`);
		assert.ok(await page.evaluate(() =>
			document.documentElement.scrollWidth <= window.innerWidth));
	});
});
