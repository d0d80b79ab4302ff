// The operations list's measures, run inside the page (the same script in
// Chromium and in the desktop window): each change is made by the page's own
// events, so that no driver holds the window's main loop while it is timed.
//
// Installed with the page on the accounts screen; `window.__listBench(plan)`
// then opens the account named plan.account and answers every figure in
// milliseconds (median of plan.runs runs where a change can be repeated).
// `window.__listBenchLog` holds the progress lines.
(() => {
  const log = (line) => (window.__listBenchLog ??= []).push(line);
  // Requests in flight, and the moment the last one ended.
  let inFlight = 0;
  let lastAnswer = 0;
  let lastCommand = null;
  if (!window.__benchFetch) {
    window.__benchFetch = true;
    const original = window.fetch.bind(window);
    window.fetch = async (input, init) => {
      inFlight += 1;
      const start = performance.now();
      try {
        const response = await original(input, init);
        const headers = performance.now();
        const text = await response.clone().text();
        const url = String(input);
        // The phases of the last command: to its answer's headers (the host's
        // work), then to its whole body.
        if (url.includes("/api/commands/")) lastCommand = { start, headers, end: performance.now(), text };
        return response;
      } finally {
        inFlight -= 1;
        lastAnswer = performance.now();
      }
    };
  }
  // The longest task while a change is drawn: a chain of messages runs
  // between the page's tasks, and the longest wait between two of them is the
  // longest the page was busy (its script, style, layout and paint), in any
  // browser.
  function busyProbe() {
    const channel = new MessageChannel();
    let active = true;
    let last = performance.now();
    let longest = 0;
    channel.port1.onmessage = () => {
      const now = performance.now();
      longest = Math.max(longest, now - last);
      last = now;
      if (active) channel.port2.postMessage(0);
    };
    channel.port2.postMessage(0);
    return () => {
      active = false;
      channel.port1.close();
      return Math.max(longest, performance.now() - last);
    };
  }

  const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
  /** The end of the next frame drawn. */
  const frame = () => new Promise((done) => requestAnimationFrame(() => setTimeout(() => done(performance.now()), 0)));
  const median = (values) => {
    const sorted = [...values].sort((a, b) => a - b);
    const middle = sorted.length >> 1;
    return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
  };
  const round = (value) => (value === null ? null : Math.round(value * 10) / 10);

  const area = () => document.querySelector(".operations-scroll");
  /** How many rows the list holds: its own count, or the rows drawn where every row is drawn. */
  const held = () => {
    const element = area();
    if (!element) return 0;
    const count = element.dataset.rows;
    return count === undefined ? element.querySelectorAll("[data-operation-id]").length : Number(count);
  };

  /** Waits until `check` holds, polled on each frame. */
  async function until(check, what, ms = 60_000) {
    const end = performance.now() + ms;
    while (!check()) {
      if (performance.now() > end) throw new Error(`waited too long for ${what}`);
      await new Promise((done) => requestAnimationFrame(done));
    }
  }

  /** Waits for the requests to end and the page to draw, with nothing asked for 100 ms. */
  async function settle() {
    for (;;) {
      await until(() => inFlight === 0, "the answers");
      await frame();
      await sleep(100);
      if (inFlight === 0 && performance.now() - lastAnswer >= 100) return;
    }
  }

  /**
   * Runs `act`, then waits for the answers it asked for and `check`, and
   * gives the time from the act to the frame drawn after them, with the
   * longest task meanwhile where it is known.
   */
  async function timed(act, check = () => true) {
    await settle();
    const from = performance.now();
    const stop = busyProbe();
    act();
    await new Promise((done) => setTimeout(done, 0));
    for (;;) {
      await until(() => inFlight === 0 && check(), "the change");
      const end = await frame();
      if (inFlight === 0 && check()) {
        return { total: end - from, longest: stop(), end };
      }
    }
  }

  async function repeated(name, runs, prepare, act, check, after) {
    const totals = [];
    const longest = [];
    for (let run = 0; run < runs + 1; run++) {
      if (prepare) await prepare(run);
      const result = await timed(() => act(run), check ? () => check(run) : undefined);
      // The first run warms up.
      if (run === 0) continue;
      if (after) after(result);
      totals.push(result.total);
      longest.push(result.longest);
    }
    const figure = { name, total: round(median(totals)), longestTask: round(median(longest)) };
    log(`${name}: ${JSON.stringify(figure)}`);
    return figure;
  }

  /** Scrolls the list to its top until it holds `count` rows (or every row). */
  async function loadRows(count) {
    let stalled = 0;
    while (held() < count) {
      const before = held();
      area().scrollTop = 0;
      area().dispatchEvent(new Event("scroll"));
      try {
        await until(() => held() > before, "older rows", 5_000);
        stalled = 0;
      } catch {
        // A list already at its top scrolls nowhere: move it down and back.
        area().scrollTop = 400;
        await frame();
        if (++stalled > 5) break;
      }
    }
    await settle();
    area().scrollTop = area().scrollHeight;
    await settle();
    return held();
  }

  function pastRowCheckbox() {
    const rows = [...area().querySelectorAll("[data-operation-id]:not(.operation-row-upcoming)")];
    return rows[rows.length - 1].querySelector(".pointing-input");
  }

  function press(target, key, options = {}) {
    target.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...options }));
  }

  function mouseDown(target, options) {
    target.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, cancelable: true, button: 0, ...options }));
    target.dispatchEvent(new MouseEvent("mouseup", { bubbles: true, cancelable: true, button: 0, ...options }));
    target.dispatchEvent(new MouseEvent("click", { bubbles: true, cancelable: true, button: 0, ...options }));
  }

  const tab = (name) => [...document.querySelectorAll('[role="tab"]')].find((element) => element.textContent.trim() === name);
  const button = (name) => [...document.querySelectorAll("button")].find((element) => element.textContent.trim() === name);

  /** Time from a keystroke in the compose label to its drawing done (handler, rendering, style and layout). */
  async function keystrokes(name, count) {
    const label = document.querySelector('[aria-labelledby="compose-line-title"] [aria-label="Libellé / Tiers"]');
    label.focus();
    const times = [];
    for (let key = 0; key < count + 1; key++) {
      await settle();
      const from = performance.now();
      label.value += "abcdefghijklmnopqrstuvwxyz"[key % 26];
      label.dispatchEvent(new InputEvent("input", { bubbles: true, data: "a", inputType: "insertText" }));
      await Promise.resolve();
      await Promise.resolve();
      void document.body.offsetHeight;
      if (key > 0) times.push(performance.now() - from);
    }
    label.value = "";
    label.dispatchEvent(new InputEvent("input", { bubbles: true }));
    label.blur();
    await settle();
    const figure = { name, pageWork: round(median(times)), slowest: round(Math.max(...times)) };
    log(`${name}: ${JSON.stringify(figure)}`);
    return figure;
  }

  async function pointing(runs) {
    const box = pastRowCheckbox();
    const id = box.closest("[data-operation-id]").dataset.operationId;
    const phases = { host: [], body: [], parse: [], page: [], bytes: 0 };
    const figure = await repeated(
      `pointing, ${held()} rows`,
      runs,
      null,
      () => {
        lastCommand = null;
        area().querySelector(`[data-operation-id="${id}"] .pointing-input`).click();
      },
      undefined,
      (result) => {
        // Where the time went: the host's answer, its body, reading its JSON
        // (timed again here, apart), and the page's work to the frame drawn.
        if (!lastCommand) return;
        const from = performance.now();
        JSON.parse(lastCommand.text);
        phases.parse.push(performance.now() - from);
        phases.host.push(lastCommand.headers - lastCommand.start);
        phases.body.push(lastCommand.end - lastCommand.headers);
        phases.page.push(result.end - lastCommand.end);
        phases.bytes = lastCommand.text.length;
      },
    );
    if (phases.host.length > 0) {
      figure.answerBytes = phases.bytes;
      for (const name of ["host", "body", "parse", "page"]) figure[name] = round(median(phases[name]));
      log(`pointing phases: ${JSON.stringify(figure)}`);
    }
    return figure;
  }

  async function older(runs) {
    let before = 0;
    return repeated(
      `50 older rows, from ${held()} rows`,
      runs,
      async () => {
        area().scrollTop = 600;
        await settle();
        before = held();
      },
      () => {
        area().scrollTop = 0;
      },
      () => held() > before,
    );
  }

  async function wheel(seconds, count = 0) {
    area().scrollTop = area().scrollHeight;
    await settle();
    const stop = busyProbe();
    const from = performance.now();
    let previous = from;
    let slowestFrame = 0;
    let slowFrames = 0;
    while (performance.now() - from < seconds * 1000) {
      area().dispatchEvent(new WheelEvent("wheel", { deltaY: -80, bubbles: true, cancelable: true }));
      area().scrollTop -= 80;
      await new Promise((done) => requestAnimationFrame(done));
      const now = performance.now();
      slowestFrame = Math.max(slowestFrame, now - previous);
      if (now - previous > 50) slowFrames += 1;
      previous = now;
    }
    const longest = stop();
    const figure = {
      name: `${seconds} s of wheel scrolling${count ? `, ${count} rows held` : ""}`,
      rowsReached: held(),
      slowestFrame: round(slowestFrame),
      framesOver50: slowFrames,
      longestTask: round(longest),
    };
    log(`wheel: ${JSON.stringify(figure)}`);
    await settle();
    return figure;
  }

  /** Wheel scrolling from the newest rows with `count` rows held. */
  async function wheelHeld(seconds, count) {
    await loadRows(count);
    return wheel(seconds, count);
  }

  async function bulkDelete(runs) {
    const deletes = [];
    const undos = [];
    for (let run = 0; run < runs + 1; run++) {
      area().scrollTop = area().scrollHeight;
      await settle();
      const rows = () => [...area().querySelectorAll("[data-operation-id]")];
      const newest = rows()[rows().length - 1];
      mouseDown(newest.querySelector(".operation-mark"), { ctrlKey: true });
      await settle();
      // Shift+Up from the newest row, 99 times: the range of the 100 newest rows.
      newest.querySelector(".pointing-input").focus();
      for (let step = 0; step < 99; step++) {
        press(document.activeElement, "ArrowUp", { shiftKey: true });
        await frame();
      }
      await settle();
      const count = document.querySelector(".selection-bar-count")?.textContent ?? "";
      if (!count.startsWith("100 ")) throw new Error(`selected: ${count}`);
      button("Supprimer").click();
      await settle();
      const removed = await timed(() => button("Confirmer").click(), () => !document.querySelector(".selection-bar"));
      const restored = await timed(() => press(document.body, "z", { ctrlKey: true }));
      if (run === 0) continue;
      deletes.push(removed.total);
      undos.push(restored.total);
    }
    const figure = { name: `bulk delete of 100 rows (${held()} held), and its undo`, delete: round(median(deletes)), undo: round(median(undos)) };
    log(`bulk: ${JSON.stringify(figure)}`);
    return figure;
  }

  /** Back to the list from the Budgets tab, with `count` rows held first (the list then starts again from its newest rows). */
  function backToList(runs, count) {
    return repeated(
      count ? `back to the list from a tab, ${count} rows held before` : "back to the list from a tab",
      runs,
      async () => {
        if (count) await loadRows(count);
        tab("Budgets").click();
        await settle();
      },
      () => tab("Opérations").click(),
      () => area()?.querySelector("[data-operation-id]") != null,
    );
  }

  /** A search typed at once, with `count` rows held before it; then cleared. */
  async function searched(runs, count) {
    const search = () => document.querySelector('input[type="search"]');
    const figure = await repeated(
      count ? `list search "${plan.search}", ${count} rows held before` : `list search "${plan.search}"`,
      runs,
      async () => {
        search().value = "";
        search().dispatchEvent(new InputEvent("input", { bubbles: true }));
        await settle();
        if (count) await loadRows(count);
      },
      () => {
        search().value = plan.search;
        search().dispatchEvent(new InputEvent("input", { bubbles: true, data: plan.search, inputType: "insertText" }));
      },
    );
    search().value = "";
    search().dispatchEvent(new InputEvent("input", { bubbles: true }));
    await settle();
    return figure;
  }

  let plan = {};

  window.__listBench = async (given) => {
    plan = given;
    const results = [];
    const runs = plan.runs ?? 5;
    const card = () =>
      [...document.querySelectorAll("a.account-card-link")].find((link) => link.textContent.includes(plan.account));
    await until(() => card(), "the account card");
    const href = card().getAttribute("href");
    // Opening the account from the accounts screen, to its rows drawn.
    results.push(
      await repeated(
        "opening the account",
        runs,
        async (run) => {
          if (run > 0) {
            history.back();
            await until(() => card(), "the accounts screen");
          }
        },
        () => card().click(),
        () => held() > 0 && area().querySelector("[data-operation-id]") !== null,
      ),
    );
    void href;
    results.push(await pointing(runs));
    results.push(await keystrokes(`keystroke in the label, ${held()} rows`, 10));

    results.push(await backToList(runs, 0));
    results.push(await searched(runs, 0));

    await loadRows(250);
    results.push(await bulkDelete(Math.min(runs, 3)));

    for (const count of plan.counts ?? [1000, 3000, 6000]) {
      await loadRows(count);
      results.push(await pointing(runs));
      if (count < 3000) continue;
      // With many rows held: each change of the table again.
      results.push(await keystrokes(`keystroke in the label, ${held()} rows`, 10));
      results.push(await older(3));
      await loadRows(count);
      results.push(await bulkDelete(Math.min(runs, 3)));
      results.push(await wheelHeld(plan.wheelSeconds ?? 10, count));
      results.push(await backToList(Math.min(runs, 3), count));
      results.push(await searched(Math.min(runs, 3), count));
    }

    // Wheel scrolling from the newest rows, on the account opened again.
    history.back();
    await until(() => card(), "the accounts screen");
    card().click();
    await until(() => held() > 0, "the rows");
    await settle();
    results.push(await wheel(plan.wheelSeconds ?? 10));
    results.push(await older(3));
    return results;
  };
})();
