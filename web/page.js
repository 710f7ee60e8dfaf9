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

	// How typed fits a variable of type: {fit, field, shown}.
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

	const DAMAGE = {
		tooshort: "it is too short to hold a variable: it was cut short " +
			"after it was made.",
		length: "its length does not match its size: it was cut short or " +
			"changed after it was made.",
		entries: "its variables do not fill it as they should: it was cut " +
			"short or changed after it was made.",
		checksum: "its checksum does not match: it was changed or cut " +
			"short after it was made.",
	};

	const PROGRAMNOTE = "A calculator offers only A to Z, 0 to 9 and θ " +
		"for names, and no digit first.";

	function capital(text) {
		return text.charAt(0).toUpperCase() + text.slice(1);
	}

	function size(n) {
		return n === 1 ? "1 byte" : n.toLocaleString("en") + " bytes";
	}

	// What the row's typed name will do: its byte count, a note, whether
	// it needs Rename anyway, and the bytes and shown name it gives.
	function advice(row) {
		const {found} = row;
		const typed = row.input.value;
		if (!row.touched && row.typable === false)
			return {count: "", note: "", gate: false,
				field: found.field, shown: found.shown};
		const fit = namefit(found.type, typed);
		const bytes = encoder.encode(typed.replace(/[\u03b8\u0398]/g, "[")).length;
		let count = bytes === 1 ? "1 byte" : bytes + " bytes";
		if (bytes > 8)
			count += ": only the first 8 are kept";
		let note = "";
		if (fit.fit === "fixed")
			note = found.names + " They cannot be renamed.";
		else if (fit.fit === "wrong")
			note = typed === ""
				? "An empty name: the name field would be 8 zero bytes."
				: found.names;
		else if (fit.fit === "loose")
			note = found.type === 0x15 ? found.names : PROGRAMNOTE;
		return {count, note, gate: fit.fit === "fixed" || fit.fit === "wrong",
			field: fit.field, shown: fit.fit === "exact" ? fit.shown
				: Array.from(typed).slice(0, 8).join("")};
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

	function hideresult(row) {
		const link = $(".download", row.element);
		if (link.href.startsWith("blob:"))
			URL.revokeObjectURL(link.href);
		$(".result", row.element).hidden = true;
	}

	function showadvice(row) {
		if (row.found?.family !== "variable")
			return;
		const {count, note, gate} = advice(row);
		$(".count", row.element).textContent = count;
		const shown = $(".note", row.element);
		shown.textContent = note;
		shown.hidden = note === "";
		row.gate = gate;
		$(".anyway", row.element).hidden = !(gate || row.found.damage !== "none");
	}

	function addrow(file) {
		const element = $("#row").content.firstElementChild.cloneNode(true);
		const row = {file, element, input: $(".name", element), bytes: null,
			found: null, touched: false, typable: true, gate: false,
			loaded: null};
		$(".file", element).textContent = file.name;
		$(".size", element).textContent = size(file.size);
		row.input.setAttribute("aria-label", "New name for " + file.name);
		$(".theta", element).setAttribute("aria-label",
			"Insert θ in the new name for " + file.name);
		$(".anyway", element).setAttribute("aria-label",
			"Rename anyway: " + file.name);
		$(".theta", element).addEventListener("click", () => {
			const {selectionStart: from, selectionEnd: to, value} = row.input;
			row.input.value = value.slice(0, from) + "θ" + value.slice(to);
			row.input.focus();
			row.input.setSelectionRange(from + 1, from + 1);
			row.input.dispatchEvent(new Event("input"));
		});
		row.input.addEventListener("input", () => {
			row.touched = true;
			hideresult(row);
			showadvice(row);
		});
		row.input.addEventListener("keydown", (event) => {
			if (event.key === "Enter") {
				event.preventDefault();
				renameall();
			}
		});
		$(".anyway", element).addEventListener("click", async () => {
			const outcome = await rename(row, true);
			status.textContent = outcome === "renamed"
				? `Renamed ${file.name} anyway.`
				: `${file.name} could not be renamed, as shown below.`;
		});
		$(".download", element).addEventListener("click", (event) => {
			// The file is made into a download only when it is wanted.
			const link = event.currentTarget;
			if (!link.href.startsWith("blob:"))
				link.href = URL.createObjectURL(new Blob([row.written],
					{type: "application/octet-stream"}));
		});
		rows.append(element);
		return row;
	}

	// The bytes of a file, or a message that says why they cannot be had.
	async function contents(file) {
		if (file.size > LIMIT)
			return {message: `${file.name} is too large for this page ` +
				`(${size(file.size)}; it takes files of up to 256 MiB).`};
		try {
			return {bytes: new Uint8Array(await file.arrayBuffer())};
		} catch (error) {
			return {message: `${file.name} could not be read: ${error.message}`};
		}
	}

	// Reads the row's file, finds out what it is, and says so.
	async function load(row) {
		const what = $(".what", row.element);
		const read = await contents(row.file);
		row.bytes = read.bytes ?? null;
		if (read.message) {
			row.state = "unreadable";
			what.textContent = read.message;
			what.classList.add("failed");
			$(".now", row.element).textContent = "unknown";
			$(".newname", row.element).hidden = true;
			return;
		}
		const found = row.found = await inspect(row.bytes);
		if (found.family !== "variable") {
			row.state = "foreign";
			what.textContent = `${row.file.name} is not a TI-83 family ` +
				"variable file" + (found.what ? `: it is ${found.what}.` : ".") +
				" It cannot be renamed here.";
			what.classList.add("failed");
			$(".now", row.element).textContent = "none";
			for (const part of [".named", ".newname", ".count"])
				$(part, row.element).hidden = true;
			return;
		}
		let said = capital(found.kind) + ".";
		if (found.count > 1)
			said = `A group of ${found.count} variables: only the first, ` +
				`${found.shown}, is renamed.`;
		if (found.damage !== "none") {
			row.state = "damaged";
			said += " Damaged: " + DAMAGE[found.damage];
			what.classList.add("failed");
		} else {
			row.state = "intact";
		}
		what.textContent = said;
		$(".now", row.element).textContent = found.shown;
		// Start from the name it has, in the calculator's spelling; one
		// that cannot be typed back stays as its bytes until edited.
		const again = namefit(found.type, found.shown);
		row.typable = again.field.every((b, i) => b === found.field[i]);
		if (!row.touched)
			row.input.value = found.shown;
		showadvice(row);
	}

	let chosen = [];

	function choose(files) {
		for (const row of chosen)
			hideresult(row);
		rows.replaceChildren();
		chosen = Array.from(files, addrow);
		for (const row of chosen)
			row.loaded = load(row);
	}

	// Renames the row's file, unless it needs Rename anyway and that was
	// not pressed: "renamed", "held", "failed" or "skipped".
	async function rename(row, anyway) {
		await row.loaded;
		const result = $(".result", row.element);
		const said = $(".outcome", row.element);
		const out = $(".out", row.element);
		const exit = $(".exit", row.element);
		const link = $(".download", row.element);
		const printed = $(".printed", row.element);
		hideresult(row);
		if (row.state === "foreign" || row.state === "unreadable")
			return "skipped";
		result.hidden = false;
		said.classList.remove("failed");
		link.hidden = true;
		out.textContent = exit.textContent = "";
		printed.hidden = true;
		const {field, shown} = advice(row);
		if (!anyway && (row.gate || row.state === "damaged")) {
			said.textContent = "Not renamed: " + (row.state === "damaged"
				? "this file is damaged." : "its type cannot have this name.") +
				" Press Rename anyway to rename it all the same.";
			said.classList.add("failed");
			return "held";
		}
		let ran;
		try {
			ran = await run([encoder.encode(SOURCE), encoder.encode(RENAMED),
				argument(field)], {[SOURCE]: row.bytes});
		} catch (error) {
			said.textContent = `Not renamed: ${row.file.name} could not be ` +
				`renamed in this page (${error.message}); it may be too ` +
				"large for the page's memory.";
			said.classList.add("failed");
			return "failed";
		}
		out.textContent = ran.text;
		exit.textContent = "exit status " + ran.code;
		printed.hidden = false;
		if (ran.code !== 0 || ran.written === null) {
			said.textContent = "Not renamed: the program stopped with exit " +
				`status ${ran.code}, for the reason it printed below.`;
			said.classList.add("failed");
			printed.open = true;
			return "failed";
		}
		row.written = ran.written;
		const name = downloadname(shown, row.file.name);
		said.textContent = `Done: send ${name} to your calculator.`;
		link.href = "#" + encodeURIComponent(name);
		link.download = name;
		link.textContent = "Download " + name;
		link.hidden = false;
		return "renamed";
	}

	async function renameall() {
		if (chosen.length === 0) {
			status.textContent = "Choose one or more program files first.";
			chooser.focus();
			return;
		}
		const counts = {renamed: 0, held: 0, failed: 0, skipped: 0};
		for (const row of chosen)
			counts[await rename(row, false)]++;
		const renamable = chosen.length - counts.skipped;
		let said = `Renamed ${counts.renamed} of ${renamable}`;
		if (counts.held > 0)
			said += `; ${counts.held} ${counts.held === 1 ? "needs" : "need"} ` +
				"Rename anyway";
		if (counts.failed > 0)
			said += `; ${counts.failed} failed, as shown below`;
		said += ".";
		if (counts.skipped === 1)
			said += " 1 is not a TI-83 family variable file.";
		else if (counts.skipped > 1)
			said += ` ${counts.skipped} are not TI-83 family variable files.`;
		status.textContent = said;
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
	status.textContent = "Starting…";
	run([], {}).then(
		(ran) => {
			$("#help").textContent = ran.text;
			status.textContent = "Ready: choose program files.";
			document.documentElement.dataset.ready = "yes";
			performance.mark("ready");
		},
		(error) => {
			status.textContent = "This browser cannot run the program " +
				`(${error.message}).`;
			document.documentElement.dataset.ready = "no";
		});
})();
