// STOPGAP: the operation commands take whole cents, not the typed text, so the
// page reads typed amounts itself here, and only here. The rules are the
// host's parseAmount, kept identical: white space dropped, the first euro sign
// dropped, an optional "-", digits, then optionally "," or "." and one or two
// digits. Remove this once addOperation, upsertOperation and
// addInternalTransfer accept the typed text as setInitialBalance does.

const typedAmountPattern = /^(-?)(\d+)(?:\.(\d{1,2}))?$/;

/** The typed text in whole cents, or null when it is not an amount. */
export function typedAmountCents(text: string): number | null {
  let compact = text.replace(/\s/gu, "");
  compact = compact.replace("€", "");
  compact = compact.replace(",", ".");
  const match = typedAmountPattern.exec(compact);
  if (!match) return null;
  const whole = Number(match[2]);
  const hundredths = match[3] === undefined ? 0 : Number(match[3].padEnd(2, "0"));
  const magnitude = whole * 100 + hundredths;
  // Beyond 2^53 cents the page cannot hold the amount exactly: refuse it.
  if (!Number.isSafeInteger(magnitude)) return null;
  return match[1] === "-" ? -magnitude : magnitude;
}
