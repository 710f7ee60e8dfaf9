// The page's scripts against the browsers that the README names, which
// package.json's "browserslist" lists: the browser's objects and methods
// by eslint-plugin-compat, from MDN's data; the language by
// eslint-plugin-es-x, up to ES2021, which all of them have, but for the
// lookbehind in regular expressions, which Safari has only from 16.4.
//   npx eslint
import compat from "eslint-plugin-compat";
import esx from "eslint-plugin-es-x";
import globals from "globals";

// The page's modules, joined by build/bundle.mjs, and the site's two
// scripts (app.js, sw.js), each checked for names used and never declared
// or imported.
const rules = {
	...compat.configs["flat/recommended"].rules,
	...esx.configs["flat/restrict-to-es2021"].rules,
	"es-x/no-regexp-lookbehind-assertions": "error",
	"no-undef": "error",
	// Methods of the page's own elements, which no plugin can tell
	// apart from any other object's.
	"no-restricted-properties": ["error", {
		property: "showModal",
		message: "Firefox has <dialog> only from 98: open it through dialogs.open",
	}],
};
const shared = {
	linterOptions: {reportUnusedDisableDirectives: "off"},
	plugins: {compat, "es-x": esx},
	rules,
};

export default [{
	...shared,
	files: ["page/*.js"],
	ignores: ["page/app.js", "page/sw.js"],
	languageOptions: {
		ecmaVersion: "latest",
		sourceType: "module",
		// The program's loader, in a script of its own before the modules.
		globals: {...globals.browser, createZirada: "readonly"},
	},
}, {
	...shared,
	files: ["page/app.js"],
	languageOptions: {ecmaVersion: "latest", sourceType: "script", globals: globals.browser},
}, {
	...shared,
	files: ["page/sw.js"],
	languageOptions: {ecmaVersion: "latest", sourceType: "script",
		globals: globals.serviceworker},
}];
