// The page's scripts against the browsers that the README names, which
// package.json's "browserslist" lists: the browser's objects and methods
// by eslint-plugin-compat, from MDN's data; the language by
// eslint-plugin-es-x, up to ES2021, which all of them have, but for the
// lookbehind in regular expressions, which Safari has only from 16.4.
//   npx eslint
import compat from "eslint-plugin-compat";
import esx from "eslint-plugin-es-x";
import globals from "globals";

export default [{
	files: ["page/*.js"],
	languageOptions: {
		ecmaVersion: "latest",
		sourceType: "script",
		globals: globals.browser,
	},
	linterOptions: {reportUnusedDisableDirectives: "off"},
	plugins: {compat, "es-x": esx},
	rules: {
		...compat.configs["flat/recommended"].rules,
		...esx.configs["flat/restrict-to-es2021"].rules,
		"es-x/no-regexp-lookbehind-assertions": "error",
		// Methods of the page's own elements, which no plugin can tell
		// apart from any other object's.
		"no-restricted-properties": ["error", {
			property: "showModal",
			message: "Firefox has <dialog> only from 98: open it through dialogs.open",
		}],
	},
}];
