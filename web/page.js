// The page around the program: it puts each chosen file into the program's
// in-memory file system, runs the program's own main on it, and shows what
// the program printed, its exit status and the file it wrote. Nothing of
// the rename or the checksum is done here.
"use strict";

(() => {
	// The file names the program sees; never the user's, so that no name
	// can lead anywhere else in its file system.
	const SOURCE = "/source";
	const RENAMED = "/renamed";

	// Past this a file is refused before it is read: the page holds it
	// several times over, and no calculator file comes near it.
	const LIMIT = 256 * 1024 * 1024;

	// The calculator's θ is the byte 0x5B in a name.
	const THETA = /[\u03b8\u0398]/g;

	const $ = (selector, root = document) => root.querySelector(selector);
	const status = $("#status");
	const rows = $("#rows");
	const chooser = $("#files");
	const encoder = new TextEncoder();

	// Runs the program with args on the files given as {path: bytes}, in a
	// fresh instance, and resolves to what it printed, its exit status and
	// the file it wrote at RENAMED (null if none).
	function run(args, files) {
		return new Promise((resolve, reject) => {
			const lines = [];
			let program;
			createZirada({
				arguments: args,
				print: (line) => lines.push(line),
				printErr: (line) => lines.push(line),
				preRun: [
					(module) => {
						program = module;
						for (const [path, bytes] of Object.entries(files))
							module.FS.writeFile(path, bytes);
					},
				],
				onExit: (code) => {
					let written = null;
					try {
						written = program.FS.readFile(RENAMED);
					} catch {
						// The program wrote nothing there.
					}
					resolve({
						code,
						text: lines.map((line) => line + "\n").join(""),
						written,
					});
				},
				onAbort: (what) => reject(new Error(String(what))),
			}).catch(reject);
		});
	}

	// The 8-byte name field at offset 60, as text: printable ASCII as it
	// is, other bytes as \xHH, trailing zero padding left out.
	function namenow(bytes) {
		if (bytes.length < 68)
			return null;
		const field = Array.from(bytes.subarray(60, 68));
		while (field.length > 0 && field[field.length - 1] === 0)
			field.pop();
		return field
			.map((b) =>
				b >= 0x20 && b < 0x7f
					? String.fromCharCode(b)
					: "\\x" + b.toString(16).toUpperCase().padStart(2, "0"))
			.join("");
	}

	// The new name as the program gets it: θ as the calculator's byte,
	// every other character in UTF-8, as a Linux shell passes it.
	function argument(typed) {
		return typed.replace(THETA, "[");
	}

	function advice(typed) {
		const bytes = encoder.encode(argument(typed)).length;
		let count = bytes === 1 ? "1 byte" : bytes + " bytes";
		if (bytes > 8)
			count += ": only the first 8 are kept";
		let note = "";
		if (bytes === 0)
			note = "An empty name: the name field will be 8 zero bytes.";
		else if (!/^[A-Zθ][A-Z0-9θ]*$/u.test(typed.replace(THETA, "θ")))
			note = "A calculator offers only A to Z, 0 to 9 and θ " +
				"for names, and no digit first.";
		return {count, note};
	}

	// What to call the download: the new name with the source's ending,
	// with characters a file name cannot hold replaced.
	function downloadname(typed, source) {
		const dot = source.lastIndexOf(".");
		const ending = dot > 0 ? source.slice(dot) : ".8xp";
		// eslint-disable-next-line no-control-regex
		let base = typed.replace(/[\u0000-\u001f\u007f<>:"/\\|?*]/g, "_");
		base = base.replace(/^[ .]+|[ .]+$/g, "");
		if (base === "")
			base = (dot > 0 ? source.slice(0, dot) : source) + "-renamed";
		return base + ending;
	}

	function size(n) {
		return n === 1 ? "1 byte" : n.toLocaleString("en") + " bytes";
	}

	function showadvice(row) {
		const {count, note} = advice(row.input.value);
		$(".count", row.element).textContent = count;
		const shown = $(".note", row.element);
		shown.textContent = note;
		shown.hidden = note === "";
	}

	function addrow(file) {
		const element = $("#row").content.firstElementChild.cloneNode(true);
		const row = {
			file,
			element,
			input: $(".name", element),
			bytes: null,
			loaded: null,
		};
		$(".file", element).textContent = file.name;
		$(".size", element).textContent = size(file.size);
		row.input.setAttribute("aria-label", "New name for " + file.name);
		$(".theta", element).setAttribute("aria-label",
			"Insert θ in the new name for " + file.name);
		$(".theta", element).addEventListener("click", () => {
			const {selectionStart: from, selectionEnd: to, value} = row.input;
			row.input.value = value.slice(0, from) + "θ" + value.slice(to);
			row.input.focus();
			row.input.setSelectionRange(from + 1, from + 1);
			showadvice(row);
		});
		row.input.addEventListener("input", () => showadvice(row));
		showadvice(row);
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

	// Reads the row's file and shows the name it holds now.
	async function load(row) {
		const read = await contents(row.file);
		row.bytes = read.bytes ?? null;
		const now = $(".now", row.element);
		if (read.message) {
			now.textContent = read.message;
			now.classList.add("failed");
			return;
		}
		const name = namenow(row.bytes);
		now.textContent = name ?? "(none: the file is too short)";
		// Start from the name it has, where that can be typed, unless
		// the user has begun typing already.
		if (name !== null && !name.includes("\\x") && row.input.value === "") {
			row.input.value = name.replace(/\[/g, "θ");
			showadvice(row);
		}
	}

	let chosen = [];

	function choose(files) {
		for (const row of chosen)
			URL.revokeObjectURL($(".download", row.element).href);
		rows.replaceChildren();
		chosen = Array.from(files, addrow);
		status.textContent = chosen.length === 0 ? "" :
			`${chosen.length} file${chosen.length === 1 ? "" : "s"} chosen.`;
		for (const row of chosen)
			row.loaded = load(row);
	}

	async function rename(row) {
		const result = $(".result", row.element);
		const out = $(".out", row.element);
		const exit = $(".exit", row.element);
		const link = $(".download", row.element);
		URL.revokeObjectURL(link.href);
		link.hidden = true;
		link.removeAttribute("href");
		result.hidden = false;
		exit.classList.remove("failed");
		await row.loaded;
		if (row.bytes === null) {
			out.textContent = "";
			exit.textContent = $(".now", row.element).textContent;
			exit.classList.add("failed");
			return false;
		}
		let ran;
		try {
			ran = await run([SOURCE, RENAMED, argument(row.input.value)],
				{[SOURCE]: row.bytes});
		} catch (error) {
			out.textContent = "";
			exit.textContent = `${row.file.name} could not be renamed ` +
				`in this page (${error.message}); it may be too large ` +
				"for the page's memory.";
			exit.classList.add("failed");
			return false;
		}
		out.textContent = ran.text;
		exit.textContent = "exit status " + ran.code;
		if (ran.code !== 0 || ran.written === null) {
			exit.classList.add("failed");
			return false;
		}
		const name = downloadname(row.input.value, row.file.name);
		link.href = URL.createObjectURL(
			new Blob([ran.written], {type: "application/octet-stream"}));
		link.download = name;
		link.textContent = "Download " + name;
		link.hidden = false;
		return true;
	}

	async function renameall() {
		if (chosen.length === 0) {
			status.textContent = "Choose one or more program files first.";
			chooser.focus();
			return;
		}
		status.textContent = "Renaming…";
		// Let the message show before the work starts.
		await new Promise((resolve) => setTimeout(resolve));
		let renamed = 0;
		for (const row of chosen)
			renamed += await rename(row) ? 1 : 0;
		const failed = chosen.length - renamed;
		status.textContent = `Renamed ${renamed} of ${chosen.length}` +
			(failed > 0 ? `; ${failed} failed, as shown below.` : ".");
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
