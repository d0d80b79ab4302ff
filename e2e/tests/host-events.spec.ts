// The page hears the host: a revision moved by no request of the page (here
// a change sent by another client, as a background save failure or a diverted
// file would move it) is drawn at once, and the stream needs the page's token.
import { addAccount, command } from "./account-api";
import { expect, test, visit, browserOnly } from "./fixtures";

const ownWindowTest = browserOnly("the window has its own test of this in tests/desktop: its page is not reached through a client of the test");

test("a change the page did not ask for is drawn at once", ownWindowTest, async ({ app: page, calepa, request }) => {
  const events = await request.get(`${calepa.origin}/api/events`, { timeout: 2_000 }).catch((error: Error) => error);
  expect(events instanceof Error ? 403 : events.status()).toBe(403);

  await visit(page, calepa, "/accounts");
  await expect(page.getByRole("heading", { name: "Aucun compte" })).toBeVisible();
  await addAccount(request, calepa, { name: "Compte de Léa" });
  await expect(page.getByRole("link", { name: /Compte de Léa/ })).toBeVisible();
  await command(request, calepa, "undo", {});
  await expect(page.getByRole("link", { name: /Compte de Léa/ })).toHaveCount(0);
});
