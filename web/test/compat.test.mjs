// What the page does for the browsers the README names and against what
// could make it send anything: without <dialog> (Firefox before 98), Clear
// asks in the browser's own box; a form submitted from the page, wherever
// it points, sends nothing, and a <base> cannot send its links elsewhere.
import assert from "node:assert/strict";
import fs from "node:fs";
import {after, before, test} from "node:test";
import {choose, example, files, launch, openpage, programfile, renameall,
	session} from "../harness.mjs";

let browser;
before(async () => {
	browser = await launch();
});
after(async () => {
	await browser?.close();
});

test("without <dialog>, Clear asks in the browser's own box", async (t) => {
	const {page} = await session(browser, t, {
		init: () => delete HTMLDialogElement.prototype.showModal,
	});
	const [one, two] = files(t, {"ONE.8xp": fs.readFileSync(example),
		"TWO.8xp": programfile(120)});
	await choose(page, [one, two], ["ONE", "TWO"]);
	await renameall(page);
	const asked = [];
	const answer = (yes) => page.once("dialog", (dialog) => {
		asked.push([dialog.type(), dialog.message()]);
		return yes ? dialog.accept() : dialog.dismiss();
	});
	const clear = page.getByRole("button", {name: "Clear the list"});
	answer(false);
	await clear.click();
	await page.waitForFunction(() => document.activeElement?.id === "clear");
	assert.equal(await page.locator(".row").count(), 2);
	answer(true);
	await clear.click();
	await page.getByRole("status").filter({hasText: /^The list is empty/}).waitFor();
	assert.equal(await page.locator(".row").count(), 0);
	const question = "2 renamed files were not downloaded. Clear the list all the same?";
	assert.deepEqual(asked, [["confirm", question], ["confirm", question]]);
	// The page's own dialog stays out of sight, and out of the way.
	assert.equal(await page.locator("#clearing").isVisible(), false);
});

test("a form submitted from the page sends nothing, and a <base> moves no " +
	"link", async () => {
	const {page, context, outside, errors, dir} = await openpage(browser, {
		init: () => document.addEventListener("securitypolicyviolation",
			(event) => (window.refused ??= []).push(event.effectiveDirective)),
	});
	try {
		const url = page.url();
		const linked = await page.evaluate(() => {
			const base = document.createElement("base");
			base.href = "https://elsewhere.invalid/";
			document.head.append(base);
			// To another site, with a file; and to the page itself.
			for (const [action, method] of [["https://elsewhere.invalid/up", "post"],
				["", "get"]]) {
				const form = document.createElement("form");
				form.action = action;
				form.method = method;
				form.enctype = "multipart/form-data";
				form.innerHTML = "<input name=name value=WORLD>";
				document.body.append(form);
			}
			const link = document.createElement("a");
			link.href = "lib/SHA256SUMS";
			return [document.baseURI, link.href];
		});
		// As a click on their buttons would, one after the other, since a
		// submission would take the place of one still under way.
		for (const n of [1, 2])
			await page.evaluate((n) => {
				document.querySelectorAll("body > form")[n - 1].requestSubmit();
				return new Promise((resolve) => document.addEventListener(
					"securitypolicyviolation", () => window.refused.length > n &&
						resolve()));
			}, n);
		assert.deepEqual((await page.evaluate(() => window.refused)).sort(),
			["base-uri", "form-action", "form-action"]);
		assert.deepEqual(linked, [url, new URL("lib/SHA256SUMS", url).href]);
		assert.equal(page.url(), url);
		assert.deepEqual(outside(), [], "requests that left the page");
		// The browser says what it refused, and nothing else.
		assert.ok(errors.every((error) => /Content Security Policy/.test(error)),
			errors.join("\n"));
		assert.equal(await page.evaluate(() => document.documentElement.dataset.ready),
			"yes");
	} finally {
		await context.close();
		fs.rmSync(dir, {recursive: true});
	}
});
