import type { Catalogue } from "./api/endpoints";

// The catalogue of French texts, received from the host at start-up.
let catalogue: Catalogue = {};

export function setCatalogue(texts: Catalogue): void {
  catalogue = texts;
}

/**
 * The text stored under a dotted key; the key itself when there is no text
 * there (a missing key, a group, or a path that continues below a text).
 */
export function translate(key: string): string {
  let entry: string | Catalogue = catalogue;
  for (const segment of key.split(".")) {
    if (typeof entry === "string" || !Object.prototype.hasOwnProperty.call(entry, segment)) return key;
    entry = entry[segment] as string | Catalogue;
  }
  return typeof entry === "string" ? entry : key;
}

/** `translate`, then each `{name}` placeholder replaced (first occurrence) by its value. */
export function t(key: string, params?: Record<string, string | number>): string {
  let text = translate(key);
  if (params) {
    for (const [name, value] of Object.entries(params)) text = text.replace(`{${name}}`, String(value));
  }
  return text;
}
