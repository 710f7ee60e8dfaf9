// What the page does for the older browsers that the README names: without
// <dialog> (Firefox before 98), Clear asks in the browser's own box. (That
// a form or a <base> put into the page sends nothing is among the main
// paths, in engines.test.mjs, tried in each engine.)
import assert from "node:assert/strict";
import fs from "node:fs";
import {test} from "node:test";
import {session, usebrowser} from "./support/driver.mjs";
import {files, programfile} from "./support/files.mjs";
import {choose, renameall} from "./support/harness.mjs";
import {example} from "./support/paths.mjs";

const chromium = usebrowser();

test("without <dialog>, Clear asks in the browser's own box", async (t) => {
	const {page} = await session(chromium.browser, t, {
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
