// Where the page's tests find what they test: each can be set in the
// environment; the defaults are the builds that CONTRIBUTING.md gives.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import {fileURLToPath} from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
export const project = path.resolve(here, "..", "..", "..");

export const pagefile = process.env.ZIRADA_PAGE ??
	path.join(project, "build-web", "zirada.html");
export const console_ = process.env.ZIRADA ??
	path.join(project, "build", "zirada");
export const example = path.join(project, "examples", "HELLO.8xp");
export const screenshot = process.env.ZIRADA_SCREENSHOT ??
	path.join(project, "build-web", "zirada.png");

// The page's catalogues of words, one a language: the folder is the list
// of languages.
export const wordsfolder = path.join(project, "web", "page", "words");
export const catalogues = Object.fromEntries(fs.readdirSync(wordsfolder)
	.filter((file) => file.endsWith(".json")).map((file) => [path.basename(file, ".json"),
		JSON.parse(fs.readFileSync(path.join(wordsfolder, file), "utf8"))]));

export function tempdir() {
	return fs.mkdtempSync(path.join(os.tmpdir(), "zirada-web-"));
}
