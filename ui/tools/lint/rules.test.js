// The project's own lint rules, each with the code it must accept and refuse.
// Run by scripts/lint: node --test ui/tools/lint/
import { describe, it } from "node:test";
import { RuleTester } from "eslint";
import tseslint from "typescript-eslint";
import layers from "./rules/layers.js";
import noLiteralText from "./rules/no-literal-text.js";

RuleTester.describe = describe;
RuleTester.it = it;
RuleTester.itOnly = it.only;

const tester = new RuleTester({
  languageOptions: { parser: tseslint.parser, parserOptions: { ecmaFeatures: { jsx: true } } },
});

const src = "/project/ui/src";

tester.run("layers", layers, {
  valid: [
    { filename: `${src}/components/Button.tsx`, code: 'import { t } from "../i18n"; import { api } from "../api/client";' },
    { filename: `${src}/screens/account/list/Row.tsx`, code: 'import { api } from "../api"; import { Icon } from "../../../components/icons";' },
    { filename: `${src}/screens/account/Screen.tsx`, code: 'import { navigate } from "../../router"; import "./account.css";' },
    { filename: `${src}/app.tsx`, code: 'import { AccountScreen } from "./screens/account/AccountScreen";' },
    { filename: `${src}/api/client.ts`, code: 'import type { ViewMap } from "./endpoints"; import { h } from "preact";' },
    { filename: "/project/e2e/tests/fixture.ts", code: 'import type { ViewMap } from "../../ui/src/screens/account/api";' },
  ],
  invalid: [
    { filename: `${src}/components/Shell.tsx`, code: 'import { X } from "../screens/account/X";', errors: [{ messageId: "componentsImportScreen" }] },
    { filename: `${src}/components/categories/A.tsx`, code: 'export { X } from "../../screens/settings/X";', errors: [{ messageId: "componentsImportScreen" }] },
    { filename: `${src}/screens/account/A.tsx`, code: 'import { CreditScreen } from "../credit/CreditScreen";', errors: [{ messageId: "screenImportsScreen" }] },
    { filename: `${src}/screens/account/list/A.tsx`, code: 'import type { T } from "../../accounts/api";', errors: [{ messageId: "screenImportsScreen" }] },
    { filename: `${src}/screens/situation/A.tsx`, code: 'const m = import("../account/AccountHeader");', errors: [{ messageId: "screenImportsScreen" }] },
    { filename: `${src}/api/client.ts`, code: 'import { Button } from "../components/Button";', errors: [{ messageId: "apiImportsPage" }] },
    { filename: `${src}/api/client.ts`, code: 'export * from "../screens/account/api";', errors: [{ messageId: "apiImportsPage" }] },
  ],
});

const tsx = (code) => ({ filename: `${src}/components/A.tsx`, code });

tester.run("no-literal-text", noLiteralText, {
  valid: [
    tsx('<p title={t("a.b")}>{t("a.c")}</p>'),
    tsx("<p>{amount} € — 12 %</p>"),
    tsx('<img alt="" src="x.png" />'),
    tsx('<span aria-hidden="true">‹</span>'),
    tsx('<div class="account-card" data-kind="checking" />'),
    tsx('<p>{open ? "▾" : "▸"}</p>'),
  ],
  invalid: [
    { ...tsx("<p>Bonjour</p>"), errors: [{ messageId: "text" }] },
    { ...tsx('<p>{"Bonjour"}</p>'), errors: [{ messageId: "text" }] },
    { ...tsx("<p>{`Bonjour`}</p>"), errors: [{ messageId: "text" }] },
    { ...tsx('<p>{shown ? "Oui" : t("no")}</p>'), errors: [{ messageId: "text" }] },
    { ...tsx('<input placeholder="Rechercher" />'), errors: [{ messageId: "attribute" }] },
    { ...tsx('<button aria-label={"Fermer"} />'), errors: [{ messageId: "attribute" }] },
    { ...tsx('<img alt="Logo" />'), errors: [{ messageId: "attribute" }] },
    { ...tsx('<abbr title={long ? "Écart" : "É"}>x</abbr>'), errors: [{ messageId: "attribute" }, { messageId: "attribute" }, { messageId: "text" }] },
  ],
});
