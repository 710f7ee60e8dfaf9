// The ZIP archives chosen: the calculator files in each, at any depth of
// its folders and in a ZIP inside it, become rows of their own after the
// archive's row, which says what else it held and what could not be taken
// out, member by member. The reading is the module's.
import {words} from "./words.js";
import {program} from "./program.js";
import {rows} from "./rows.js";

const {say} = words;
const $ = (selector, root = document) => root.querySelector(selector);

// What each archive's row found, to say it again in another language.
const opened = new WeakMap();

function holds(row) {
	return row.found?.family === "unknown" && row.found.what === "zip";
}

const README = /^(read[ _-]?me|lisez[ _-]?moi|l[eé]{2}me|lies[ _-]?mich|lees[ _-]?mij|leia[ _-]?me|läs[ _-]?mig)/i;

// Another file's kind, by what its first bytes show, a readme by its
// name as well.
function kindof(member) {
	const name = member.path.slice(member.path.lastIndexOf("/") + 1);
	if (member.what === "text")
		return README.test(name) ? "readme" : "text";
	if (["png", "jpeg", "gif"].includes(member.what) ||
		/\.(bmp|webp|svg|ico)$/i.test(name))
		return "picture";
	if (member.what === "pdf" || /\.(docx?|odt|rtf)$/i.test(name))
		return "document";
	return member.what === "empty" ? "empty" : "other";
}

// Where in the archive a member lies, as a student would look for it.
function pathof(member) {
	return member.within === "" ? member.path
		: `${member.within}/${member.path}`;
}

// "From games.zip, in CE/."
function origin(archive, member) {
	const folder = member.path.slice(0, member.path.lastIndexOf("/") + 1);
	const where = member.within === "" ? archive
		: say("archive.inside", {inner: member.within, archive});
	return folder === "" ? say("archive.from", {archive: where})
		: say("archive.fromin", {archive: where, folder});
}

// The row's archive as found, said on the row in the page's language.
function show(row) {
	const found = opened.get(row);
	if (!found)
		return;
	const kind = $(".kind", row.element);
	const what = rows.part(row, "what");
	const file = row.name;
	if (found.reason !== undefined || found.opened !== "done") {
		row.state = "unreadable";
		kind.textContent = say("archive.shortfailed");
		what.textContent = found.reason !== undefined
			? say("unreadable", {file, reason: found.reason})
			: say(`archive.opened.${found.opened}`, {file});
		for (const element of [kind, what])
			element.classList.toggle("failed", true);
		return;
	}
	row.state = "archive";
	kind.textContent = found.files === 0 ? say("archive.shortnone")
		: say("archive.short", {n: found.files});
	what.textContent = contents(file, found);
	for (const element of [kind, what])
		element.classList.toggle("failed", found.faults.length > 0);
	const list = rows.part(row, "entries");
	list.replaceChildren(...found.faults.map((member) => {
		const item = document.createElement("li");
		const path = pathof(member);
		item.textContent = member.fault === "archive"
			? say(`archive.opened.${member.opened}`, {file: path})
			: say("archive.item", {path, why: say(`archive.faults.${member.fault}`,
				{method: member.method})});
		return item;
	}));
	list.hidden = found.faults.length === 0;
}

// "games.zip is a ZIP archive: 4 calculator files were taken out of
// it, below, and 3 other files: a readme and 2 pictures."
function contents(file, found) {
	let text = found.files === 0 ? say("archive.none", {file})
		: say("archive.taken", {file, n: found.files});
	const kinds = new Map();
	for (const kind of found.others)
		kinds.set(kind, (kinds.get(kind) ?? 0) + 1);
	if (found.others.length > 0)
		text += say("archive.others", {n: found.others.length,
			what: words.list([...kinds].map(([kind, n]) =>
				say(`archive.kinds.${kind}`, {n})))});
	text += say("end");
	if (found.faults.length > 0)
		text += say("archive.faulty", {n: found.faults.length});
	return text;
}

// Reads the archive of the row, says what it holds, and gives the
// calculator files taken out, each {name, bytes, key, from, typed}: typed,
// since a member's name may have any ending, its download takes the
// one its type has.
async function open(row) {
	let unzipped;
	try {
		unzipped = await program.unzip(row.bytes);
	} catch (error) {
		opened.set(row, {reason: error.message});
		show(row);
		return [];
	}
	const found = {opened: unzipped.opened, files: 0, others: [], faults: []};
	const taken = [];
	for (const member of unzipped.found) {
		if (member.fault !== "none")
			found.faults.push(member);
		else if (member.bytes !== null)
			taken.push(member);
		else if (member.what !== "zip")
			found.others.push(kindof(member));
	}
	found.files = taken.length;
	opened.set(row, found);
	show(row);
	const archive = row.name;
	return taken.map((member) => ({
		name: member.path.slice(member.path.lastIndexOf("/") + 1),
		bytes: member.bytes,
		key: `${row.key}\u0000${member.within}\u0000${member.path}`,
		from: () => origin(archive, member),
		typed: true,
	}));
}

// What the row's archive held, for the status line; "" if it is not
// one that was opened.
function summary(row) {
	const found = opened.get(row);
	return found?.opened === "done" ? contents(row.name, found) : "";
}

export const archives = {holds, open, show, summary};
