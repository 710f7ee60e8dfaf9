// The page around the program: it asks the program's module what each
// chosen file is, tells the student in plain words, and for each file fit
// to rename runs the program's own main on it in memory and offers the
// file it wrote. Nothing of the rename, the checksum or the file format
// is done here.
"use strict";

(() => {
	// The file names the program sees; never the user's, so that no name
	// can lead anywhere else in its file system.
	const SOURCE = "/source";
	const RENAMED = "/renamed";

	// Past this a file is refused before it is read: the page holds it
	// several times over, and no calculator file comes near it.
	const LIMIT = 256 * 1024 * 1024;

	const $ = (selector, root = document) => root.querySelector(selector);
	const status = $("#status");
	const rows = $("#rows");
	const chooser = $("#files");
	const encoder = new TextEncoder();

	// The program, compiled once and kept for the page's life. Each run
	// calls its main as a process would start: the files it sees are put
	// in place before and taken away after, and what it printed is
	// collected from its standard output. A run that aborts takes the
	// instance with it, and the next starts a fresh one.
	let instance = null;
	let module_ = null;
	let printed = [];

	function program() {
		instance ??= createZirada({
			print: (line) => printed.push(line),
			printErr: (line) => printed.push(line),
		}).then((m) => (module_ = m), (error) => {
			instance = null;
			throw error;
		});
		return instance;
	}

	// Bytes in the module's memory, followed by a NUL; freed by the caller.
	function place(m, bytes) {
		const at = m._malloc(bytes.length + 1);
		m.HEAPU8.set(bytes, at);
		m.HEAPU8[at + bytes.length] = 0;
		return at;
	}

	// A JSON answer of the module, freed once read.
	function answer(m, at) {
		const json = JSON.parse(m.UTF8ToString(at));
		m._free(at);
		return json;
	}

	// Runs main with args (each an array of bytes: a name may hold any
	// byte, which a string would turn into UTF-8) on the files given as
	// {path: bytes}, and resolves to what it printed, its exit status and
	// the file it wrote at RENAMED (null if none).
	async function run(args, files) {
		const m = await program();
		for (const [path, bytes] of Object.entries(files))
			m.FS.writeFile(path, bytes);
		const words = [encoder.encode("zirada"), ...args].map((a) => place(m, a));
		const argv = m._malloc(4 * (words.length + 1));
		words.forEach((at, i) => {
			m.HEAPU32[(argv >> 2) + i] = at;
		});
		m.HEAPU32[(argv >> 2) + words.length] = 0;
		printed = [];
		let code;
		try {
			code = m._main(words.length, argv);
			m._fflush(0);
		} catch (error) {
			instance = module_ = null;
			throw error;
		}
		for (const at of [...words, argv])
			m._free(at);
		let written = null;
		try {
			written = m.FS.readFile(RENAMED);
		} catch {
			// The program wrote nothing there.
		}
		for (const path of [SOURCE, RENAMED]) {
			try {
				m.FS.unlink(path);
			} catch {
				// It was not there.
			}
		}
		return {code, text: printed.map((line) => line + "\n").join(""), written};
	}

	async function inspect(bytes) {
		const m = await program();
		const at = m._malloc(Math.max(bytes.length, 1));
		m.HEAPU8.set(bytes, at);
		const found = answer(m, m._zirada_inspect(at, bytes.length));
		m._free(at);
		return found;
	}

	// The page's words, in the page's language: every text it shows.
	const WORDS = JSON.parse($("#words").textContent);
	const plurals = new Intl.PluralRules(WORDS.lang);

	// The text at key (a path of names, "kinds.program"), its {names}
	// put in from values, and the plural form chosen by values.n where it
	// has several.
	function say(key, values = {}) {
		let text = key.split(".").reduce((at, name) => at?.[name], WORDS);
		if (typeof text === "object" && text !== null)
			text = text[plurals.select(values.n)] ?? text.other;
		if (typeof text !== "string")
			throw new Error(`no words for ${key}`);
		return text.replace(/\{(\w+)\}/g, (_, name) =>
			name === "n" ? values.n.toLocaleString(WORDS.lang)
				: String(values[name]));
	}

	function capital(text) {
		return text.charAt(0).toUpperCase() + text.slice(1);
	}

	function size(n) {
		return say("bytes", {n});
	}

	// How typed fits a variable of type: {fit, flaw, at, length, field,
	// shown}.
	function namefit(type, typed) {
		const at = place(module_, encoder.encode(typed));
		const fit = answer(module_, module_._zirada_name(type, at));
		module_._free(at);
		return fit;
	}

	// A name field's bytes up to the first zero: the program pads the
	// rest with zeros itself.
	function argument(field) {
		const end = field.indexOf(0);
		return Uint8Array.from(end < 0 ? field : field.slice(0, end));
	}

	// A name as the module spells it, with each byte that no character
	// stands for (\xHH) shown as one that says so.
	function unshown(name) {
		return name.replace(/\\x[0-9A-F]{2}/g, "\ufffd");
	}

	function samebytes(a, b) {
		return a.length === b.length && a.every((x, i) => x === b[i]);
	}

	// Why the calculator cannot take typed, from the module's flaw and
	// where it found it (in bytes of the typed UTF-8).
	function flawof(fit, typed) {
		if (fit.flaw === "rule")
			return "";
		const bytes = encoder.encode(typed);
		const decoder = new TextDecoder();
		const before = decoder.decode(bytes.slice(0, fit.at)).trim();
		const char = decoder.decode(bytes.slice(fit.at, fit.at + fit.length));
		return say(`flaws.${fit.flaw}`, {before, char, name: typed.trim()});
	}

	// What the row's typed name will do: its byte count, a note, whether
	// it is gated (Rename leaves it, Rename anyway does not), whether it
	// is the name the file has, and the bytes and shown name it gives.
	function advice(row) {
		const {found} = row;
		const typed = row.input.value;
		// A name that cannot be typed back is kept as its bytes until it
		// is edited, and is not one the calculator can have.
		if (!row.touched && row.typable === false)
			return {count: "", note: `${say("untypable")} ${say(`rules.${found.rule}`)}`,
				gate: true, unchanged: true, field: found.field,
				shown: unshown(found.shown)};
		const fit = namefit(found.type, typed);
		const trimmed = typed.trim();
		const bytes = encoder.encode(trimmed.replace(/[\u03b8\u0398]/g, "[")).length;
		let count = size(bytes);
		if (bytes > 8)
			count = say("cut", {count});
		const gate = fit.fit !== "exact";
		const unchanged = samebytes(fit.field, found.field);
		let note = "";
		if (gate)
			note = [flawof(fit, typed), say(`rules.${found.rule}`)]
				.filter((part) => part !== "").join(" ");
		else if (unchanged && row.touched)
			note = say("unchanged");
		return {count, note, gate, unchanged, field: fit.field,
			shown: gate ? Array.from(trimmed).slice(0, 8).join("") : fit.shown};
	}

	// What to call the download: the name the calculator will show, with
	// the source's ending, and characters a file name cannot hold
	// replaced.
	function downloadname(shown, source) {
		const dot = source.lastIndexOf(".");
		const ending = dot > 0 ? source.slice(dot) : ".8xp";
		// eslint-disable-next-line no-control-regex
		let base = shown.replace(/[\u0000-\u001f\u007f<>:"/\\|?*]/g, "_");
		base = base.replace(/^[ .]+|[ .]+$/g, "");
		if (base === "")
			base = (dot > 0 ? source.slice(0, dot) : source) + "-renamed";
		return base + ending;
	}

	// Takes away the row's outcome, and its download's address with it.
	function hideresult(row) {
		const link = $(".download", row.element);
		if (link.href.startsWith("blob:"))
			URL.revokeObjectURL(link.href);
		link.removeAttribute("href");
		link.hidden = true;
		$(".send", row.element).hidden = true;
		$(".result", row.element).hidden = true;
	}

	// The file the program wrote as a link that saves it under name
	// however it is opened: clicked, middle-clicked, saved, long-pressed.
	function offer(row, written, name) {
		const link = $(".download", row.element);
		link.href = URL.createObjectURL(new Blob([written],
			{type: "application/octet-stream"}));
		link.download = name;
		link.textContent = say("download", {name});
		link.hidden = false;
	}

	function showadvice(row) {
		if (!row.renamable)
			return;
		const {count, note, gate} = advice(row);
		$(".count", row.element).textContent = count;
		const shown = $(".note", row.element);
		shown.textContent = note;
		shown.hidden = note === "";
		shown.classList.toggle("fine", !gate);
		row.gate = gate;
		if (gate)
			row.input.setAttribute("aria-invalid", "true");
		else
			row.input.removeAttribute("aria-invalid");
		$(".anyway", row.element).hidden = !(gate || row.state === "damaged");
	}

	// Whether the calculator takes a program's names only in capitals.
	function capitals(row) {
		return row.found?.rule === "program";
	}

	// Lower-case letters but the calculator's θ, which has no capital of
	// its own there.
	const LOWER = /[^\P{Ll}\u03b8]/gu;

	let made = 0;

	function addrow(file) {
		const element = $("#row").content.firstElementChild.cloneNode(true);
		const row = {file, element, input: $(".name", element), bytes: null,
			found: null, touched: false, typable: true, gate: false,
			renamable: false, state: "loading", loaded: null};
		const id = `row${++made}`;
		$(".file", element).textContent = file.name;
		$(".size", element).textContent = size(file.size);
		$(".count", element).id = `${id}-count`;
		$(".note", element).id = `${id}-note`;
		row.input.setAttribute("aria-describedby", `${id}-note ${id}-count`);
		row.input.setAttribute("aria-label", say("newnamefor", {file: file.name}));
		$(".theta", element).setAttribute("aria-label",
			say("thetafor", {file: file.name}));
		$(".anyway", element).setAttribute("aria-label",
			say("anywayfor", {file: file.name}));
		$(".theta", element).addEventListener("click", () => {
			const {selectionStart: from, selectionEnd: to, value} = row.input;
			row.input.value = value.slice(0, from) + "θ" + value.slice(to);
			row.input.focus();
			row.input.setSelectionRange(from + 1, from + 1);
			row.input.dispatchEvent(new Event("input"));
		});
		row.input.addEventListener("input", () => {
			const typed = row.input.value;
			if (capitals(row) && typed.match(LOWER)) {
				const {selectionStart: from, selectionEnd: to} = row.input;
				row.input.value = typed.replace(LOWER, (c) => c.toUpperCase());
				row.input.setSelectionRange(from, to);
			}
			row.touched = true;
			hideresult(row);
			showadvice(row);
			announce("");
		});
		row.input.addEventListener("keydown", (event) => {
			if (event.key === "Enter") {
				event.preventDefault();
				renameall();
			}
		});
		$(".anyway", element).addEventListener("click", async () => {
			const outcome = await rename(row, true);
			announce(outcome === "renamed"
				? say("renamedanyway", {file: file.name})
				: say("notrenamedanyway", {file: file.name}));
		});
		rows.append(element);
		return row;
	}

	// The bytes of a file, or a message that says why they cannot be had.
	async function contents(file) {
		if (file.size > LIMIT)
			return {message: say("toolarge", {file: file.name,
				size: size(file.size)})};
		try {
			return {bytes: new Uint8Array(await file.arrayBuffer())};
		} catch (error) {
			return {message: say("unreadable", {file: file.name,
				reason: error.message})};
		}
	}

	// A row whose file gets no name box: what it is, and nothing to do.
	function refuse(row, state, said, now) {
		const what = $(".what", row.element);
		row.state = state;
		what.textContent = said;
		what.classList.add("failed");
		$(".now", row.element).textContent = now;
		$(".named", row.element).hidden = now === "";
		$(".newname", row.element).hidden = true;
		$(".count", row.element).hidden = true;
	}

	// Reads the row's file, finds out what it is, and says so.
	async function load(row) {
		const read = await contents(row.file);
		row.bytes = read.bytes ?? null;
		if (read.message) {
			refuse(row, "unreadable", read.message, say("unknownname"));
			return;
		}
		const found = row.found = await inspect(row.bytes);
		const file = row.file.name;
		if (found.family === "unknown") {
			refuse(row, "foreign", say(`foreign.${found.what}`, {file}), "");
			return;
		}
		if (found.family !== "variable") {
			refuse(row, "elsewhere", say(`foreign.${found.what}`, {file}), "");
			return;
		}
		const damage = found.damage === "none" ? ""
			: " " + say(`damage.${found.damage}`);
		if (found.rule === "none") {
			refuse(row, "backup", say("backup",
				{calculator: say(`calculators.${found.what}`)}) + damage + " " +
				say("rules.none"), "");
			return;
		}
		const fixed = namefit(found.type, found.shown).fit === "fixed";
		if (fixed) {
			refuse(row, "fixed", say(`rules.${found.rule}`) + damage,
				found.shown);
			$(".what", row.element).classList.toggle("failed", damage !== "");
			return;
		}
		let said = capital(say(`kinds.${found.kind}`, {n: 1})) + ".";
		if (found.count > 1)
			said = say("group", {n: found.count, name: found.shown});
		const what = $(".what", row.element);
		row.state = damage === "" ? "intact" : "damaged";
		what.classList.toggle("failed", damage !== "");
		what.textContent = said + damage;
		row.renamable = true;
		// Start from the name it has, in the calculator's spelling; one
		// that cannot be typed back stays as its bytes until edited.
		const again = namefit(found.type, found.shown);
		row.typable = samebytes(again.field, found.field);
		const now = row.typable ? found.shown : unshown(found.shown);
		$(".now", row.element).textContent = now;
		if (!row.touched)
			row.input.value = now;
		showadvice(row);
	}

	// The one live region: what was chosen, what a Rename did, or nothing
	// once a name changes what it said.
	let spoken = 0;

	function announce(text) {
		spoken++;
		if (status.textContent !== text)
			status.textContent = text;
	}

	// "3 files: 2 programs, 1 is not a calculator file."
	function chosensummary(chosen) {
		const kinds = new Map();
		const apart = {damaged: 0, foreign: 0, elsewhere: 0, unreadable: 0};
		for (const row of chosen) {
			if (row.state in apart)
				apart[row.state]++;
			if (row.found?.family === "variable")
				kinds.set(row.found.kind, (kinds.get(row.found.kind) ?? 0) + 1);
		}
		const parts = [...kinds].map(([kind, n]) => n === 1
			? say(`kinds.${kind}`, {n})
			: say("counted", {n, kinds: say(`kinds.${kind}`, {n})}));
		for (const [state, n] of Object.entries(apart))
			if (n > 0)
				parts.push(say(`apart.${state}`, {n}));
		return say("chosen", {n: chosen.length, what: parts.join(say("and"))});
	}

	let chosen = [];

	function choose(files) {
		for (const row of chosen)
			hideresult(row);
		rows.replaceChildren();
		const these = chosen = Array.from(files, addrow);
		for (const row of chosen)
			row.loaded = load(row);
		const before = ++spoken;
		Promise.all(these.map((row) => row.loaded)).then(() => {
			if (spoken === before && chosen === these)
				announce(chosensummary(these));
		});
	}

	// Renames the row's file, unless it needs Rename anyway and that was
	// not pressed: "renamed", "held", "failed", or its state where it has
	// nothing to rename.
	async function rename(row, anyway) {
		await row.loaded;
		const result = $(".result", row.element);
		const outcome = $(".outcome", row.element);
		const out = $(".out", row.element);
		const exit = $(".exit", row.element);
		const printed = $(".printed", row.element);
		hideresult(row);
		if (!row.renamable)
			return row.state;
		result.hidden = false;
		outcome.classList.remove("failed");
		out.textContent = exit.textContent = "";
		printed.hidden = true;
		const {field, shown, gate, unchanged} = advice(row);
		const damaged = row.state === "damaged";
		if (!anyway && (gate || damaged)) {
			outcome.textContent = say(damaged ? "helddamaged" : "heldname");
			outcome.classList.add("failed");
			return "held";
		}
		let ran;
		try {
			ran = await run([encoder.encode(SOURCE), encoder.encode(RENAMED),
				argument(field)], {[SOURCE]: row.bytes});
		} catch (error) {
			outcome.textContent = say("crashed", {file: row.file.name,
				reason: error.message});
			outcome.classList.add("failed");
			return "failed";
		}
		out.textContent = ran.text;
		exit.textContent = say("exit", {code: ran.code});
		printed.hidden = false;
		if (ran.code !== 0 || ran.written === null) {
			outcome.textContent = say("notrenamed");
			outcome.classList.add("failed");
			printed.open = true;
			return "failed";
		}
		const name = downloadname(shown, row.file.name);
		// "Done" only where the calculator will take the file as it is.
		const lines = [];
		if (damaged)
			lines.push(say("anywaydamaged", {name}));
		else if (!gate)
			lines.push(say("done", {name}));
		if (gate)
			lines.push(say("anywayname", {name}));
		if (unchanged)
			lines.push(say("kept"));
		const send = $(".send", row.element);
		send.textContent = say("send");
		send.hidden = gate || damaged;
		outcome.textContent = lines.join(" ");
		outcome.classList.toggle("failed", gate || damaged);
		offer(row, ran.written, name);
		return "renamed";
	}

	async function renameall() {
		if (chosen.length === 0) {
			announce(say("choosefirst"));
			chooser.focus();
			return;
		}
		++spoken;
		const counts = {renamed: 0, held: 0, failed: 0};
		const skipped = {fixed: 0, backup: 0, foreign: 0, elsewhere: 0,
			unreadable: 0};
		for (const row of chosen) {
			const outcome = await rename(row, false);
			if (outcome in counts)
				counts[outcome]++;
			else
				skipped[outcome]++;
		}
		const of = counts.renamed + counts.held + counts.failed;
		let text = say("renamed", {renamed: counts.renamed, of});
		for (const part of ["held", "failed"])
			if (counts[part] > 0)
				text += say(part, {n: counts[part]});
		text += say("end");
		for (const [state, n] of Object.entries(skipped))
			if (n > 0)
				text += say(`skipped.${state}`, {n});
		announce(text);
	}

	chooser.addEventListener("change", () => choose(chooser.files));
	$("#rename").addEventListener("click", renameall);

	document.addEventListener("dragover", (event) => {
		event.preventDefault();
		document.body.classList.add("dropping");
	});
	document.addEventListener("dragleave", (event) => {
		if (event.relatedTarget === null)
			document.body.classList.remove("dropping");
	});
	document.addEventListener("drop", (event) => {
		event.preventDefault();
		document.body.classList.remove("dropping");
		if (event.dataTransfer.files.length > 0)
			choose(event.dataTransfer.files);
	});

	// A first run, with no arguments, shows that the program works here and
	// gives its help text.
	status.textContent = say("starting");
	run([], {}).then(
		(ran) => {
			$("#help").textContent = ran.text;
			announce(say("ready"));
			document.documentElement.dataset.ready = "yes";
			performance.mark("ready");
		},
		(error) => {
			announce(say("nobrowser", {reason: error.message}));
			document.documentElement.dataset.ready = "no";
		});
})();
