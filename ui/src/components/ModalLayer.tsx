import type { ComponentChildren, Ref } from "preact";
import { useLayoutEffect, useRef } from "preact/hooks";
import "./ModalLayer.css";

const focusableSelector =
  'a[href], button:not([disabled]), input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

// The layers shown, the last one on top: only it takes Tab.
const shownLayers: HTMLElement[] = [];

/** Tab moves among the top layer's controls only, wrapping at both ends. */
function onTab(event: KeyboardEvent): void {
  const layer = shownLayers[shownLayers.length - 1];
  if (event.key !== "Tab" || !layer || event.defaultPrevented) return;
  const focusable = [...layer.querySelectorAll<HTMLElement>(focusableSelector)].filter(
    (element) => element.closest("[inert]") === null,
  );
  if (focusable.length === 0) return;
  const first = focusable[0]!;
  const last = focusable[focusable.length - 1]!;
  const active = document.activeElement;
  if (!layer.contains(active)) {
    event.preventDefault();
    (event.shiftKey ? last : first).focus();
  } else if (event.shiftKey && active === first) {
    event.preventDefault();
    last.focus();
  } else if (!event.shiftKey && active === last) {
    event.preventDefault();
    first.focus();
  }
}

export interface ModalLayerProps {
  /** The id of the layer's title, which names it. */
  labelledBy: string;
  /** The title drawn at the top of the box, with the id `labelledBy`; without it, the children hold that title. */
  title?: string;
  /** `alertdialog` for a confirmation that asks before something is lost. */
  role?: "dialog" | "alertdialog";
  /** A press on the shaded area (not inside the box). */
  onBackdrop: () => void;
  /** Runs as the layer goes, once the page behind takes the focus again. */
  onGone?: () => void;
  boxClass?: string;
  boxRef?: Ref<HTMLDivElement>;
  children?: ComponentChildren;
}

/**
 * The shaded layer and its box, announced as a modal dialog. While it is
 * shown, everything of the page outside it is inert: no press, key or focus
 * reaches a control behind the shade, so a confirmation always acts on what it
 * was opened for. Layers opened over one another each make inert what lies
 * outside themselves, and give it back when they go; Tab moves among the
 * top layer's controls.
 */
export function ModalLayer({
  labelledBy,
  title,
  role = "dialog",
  onBackdrop,
  onGone,
  boxClass,
  boxRef,
  children,
}: ModalLayerProps) {
  const layerRef = useRef<HTMLDivElement>(null);
  const goneRef = useRef(onGone);
  goneRef.current = onGone;

  useLayoutEffect(() => {
    const layer = layerRef.current;
    if (!layer) return;
    const made = new Set<Element>();
    // Made inert, the control that had the focus loses it; it gets it back
    // when the layer goes, unless the layer's owner put the focus elsewhere.
    const focusedBefore = document.activeElement;
    // Every sibling of the layer and of each of its ancestors, up to the body.
    const shade = () => {
      for (let node: Element = layer; node.parentElement && node !== document.body; node = node.parentElement) {
        for (const sibling of node.parentElement.children) {
          if (sibling === node || sibling.hasAttribute("inert")) continue;
          // A layer opened over this one is never made inert by it.
          const mine = shownLayers.indexOf(layer);
          if (shownLayers.some((other, index) => index > mine && sibling.contains(other))) continue;
          if (sibling.tagName === "SCRIPT" || sibling.tagName === "STYLE") continue;
          sibling.setAttribute("inert", "");
          made.add(sibling);
        }
      }
    };
    shownLayers.push(layer);
    if (shownLayers.length === 1) document.addEventListener("keydown", onTab);
    shade();
    // What the page draws behind the layer meanwhile is inert too.
    const observer = new MutationObserver(shade);
    for (let node: Element | null = layer.parentElement; node; node = node.parentElement) {
      observer.observe(node, { childList: true });
      if (node === document.body) break;
    }
    return () => {
      observer.disconnect();
      shownLayers.splice(shownLayers.indexOf(layer), 1);
      if (shownLayers.length === 0) document.removeEventListener("keydown", onTab);
      for (const element of made) element.removeAttribute("inert");
      goneRef.current?.();
      const active = document.activeElement;
      if ((active === null || active === document.body || layer.contains(active)) &&
          focusedBefore instanceof HTMLElement && focusedBefore.isConnected) {
        focusedBefore.focus();
      }
    };
  }, []);

  return (
    <div ref={layerRef} class="modal-backdrop" onClick={() => onBackdrop()}>
      <div
        ref={boxRef}
        class={`modal-box${boxClass ? ` ${boxClass}` : ""}`}
        role={role}
        aria-modal="true"
        aria-labelledby={labelledBy}
        onClick={(event) => event.stopPropagation()}
      >
        {title !== undefined && (
          <h2 id={labelledBy} class="modal-title">
            {title}
          </h2>
        )}
        {children}
      </div>
    </div>
  );
}
