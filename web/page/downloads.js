// What the page gives back: each renamed file as a link that saves it,
// and all of them at once as one ZIP.
import {words} from "./words.js";
import {program} from "./program.js";

const $ = (selector, root = document) => root.querySelector(selector);

// The names Windows keeps for its devices, whatever follows the first
// dot: a file named CON.8xp cannot be saved or unpacked there.
const DEVICE = /^(con|prn|aux|nul|conin\$|conout\$|(?:com|lpt)[0-9\u00b9\u00b2\u00b3])(?= *(?:\.|$))/i;

// What to call the download: the name the calculator will show, with
// the source's ending, characters a file name cannot hold replaced,
// and a device's name marked (CON_.8xp), as the ZIP names it too.
function name(shown, source) {
	const dot = source.lastIndexOf(".");
	const ending = dot > 0 ? source.slice(dot) : ".8xp";
	// eslint-disable-next-line no-control-regex
	let base = shown.replace(/[\u0000-\u001f\u007f<>:"/\\|?*]/g, "_");
	base = base.replace(/^[ .]+|[ .]+$/g, "");
	if (base === "")
		base = (dot > 0 ? source.slice(0, dot) : source) + "-renamed";
	return base.replace(DEVICE, "$1_") + ending;
}

// Takes away the row's download, and its address with it.
function hide(row) {
	const link = $(".download", row.element);
	if (link.href.startsWith("blob:"))
		URL.revokeObjectURL(link.href);
	link.removeAttribute("href");
	link.hidden = true;
	row.download = null;
}

// The file the program wrote as a link that saves it under name
// however it is opened: clicked, middle-clicked, saved, long-pressed.
// The row keeps the file's bytes, and the ZIP is made of them. The
// link's own address, a Blob of them, is made when a pointer, the
// focus or a click first comes to it, which each way of opening it
// starts with: each Blob and its address cost a round trip to the
// browser's own process, most of the time of a class's batch if made
// for every row at once. Until then the link leads to its own row.
// What was saved is known by key, what it was renamed to, so that
// renaming it again the same way, or seeing its name in another
// language, does not count it as unsaved.
function offer(row, written, name, key) {
	const link = $(".download", row.element);
	link.href = `#${row.element.id}`;
	link.hidden = false;
	row.download = {name, bytes: written, key};
	rename(row, name);
	const reach = () => address(link, written);
	link.onpointerover = link.onfocus = link.ontouchstart = reach;
	link.onclick = link.onauxclick = link.oncontextmenu = () => {
		reach();
		saved([row]);
	};
}

function address(link, bytes) {
	if (!link.href.startsWith("blob:"))
		link.href = URL.createObjectURL(new Blob([bytes],
			{type: "application/octet-stream"}));
}

// The row's download saved under name from now on: the same file.
function rename(row, name) {
	const link = $(".download", row.element);
	link.download = name;
	link.textContent = words.say("download", {name});
	row.download.name = name;
}

// The rows' downloads were saved: the ones they have now, or, where
// keys are given, those that each had then (the ZIP's members), where
// it still has the same. The rows that no longer do.
function saved(rows, keys = rows.map((row) => row.download?.key)) {
	const changed = [];
	for (const [i, row] of rows.entries()) {
		if (row.download !== null && row.download.key === keys[i])
			row.saved = keys[i];
		else
			changed.push(row);
	}
	return changed;
}

// Whether the row holds a renamed file that was not downloaded. A file
// given back as it was chosen (key "kept") holds nothing of the
// student's that the list would lose.
function unsaved(row) {
	return row.download != null && row.download.key !== "kept" &&
		row.saved !== row.download.key;
}

// One ZIP of the rows' downloads, in their order, each named as its
// row's download (or as near as the archive's unique names allow): one
// Blob of each member's header followed by the row's own bytes, which
// the module reads for their CRC, one at a time; progress(done, n) is
// awaited after each. The bytes go to the browser a piece of about
// PIECE at a time, while the work goes on: a class's batch given at
// once would hold the page while it is copied. The downloads are taken
// as they are when it starts: {blob, keys}, keys what each row's
// member was, or {failed, name} with the code and the member that
// stopped it.
const PIECE = 1024 * 1024;

async function zip(rows, progress) {
	const members = rows.map((row) => ({...row.download}));
	const archive = await program.zip();
	const pieces = [];
	let parts = [];
	let held = 0;
	let failed = null;
	for (const [i, member] of members.entries()) {
		const added = archive.add(member.name, member.bytes);
		if (added.zip !== "done") {
			failed = {failed: added.zip, name: member.name};
			break;
		}
		parts.push(added.header, member.bytes);
		held += added.header.length + member.bytes.length;
		if (held >= PIECE) {
			pieces.push(new Blob(parts));
			parts = [];
			held = 0;
		}
		await progress(i + 1, members.length);
	}
	const tail = archive.end();
	if (failed)
		return failed;
	return {blob: new Blob([...pieces, ...parts, tail], {type: "application/zip"}),
		keys: members.map((member) => member.key)};
}

// Saves blob as name, as a link to it would when clicked. Its address
// is kept until the next, since a download may still be reading it.
let saving = null;

function save(blob, name) {
	if (saving)
		URL.revokeObjectURL(saving);
	saving = URL.createObjectURL(blob);
	const link = document.createElement("a");
	link.href = saving;
	link.download = name;
	document.body.append(link);
	link.click();
	link.remove();
}

export const downloads = {name, hide, offer, rename, saved, unsaved, zip, save};
