import { useEffect, useRef, useState } from "preact/hooks";
import { api } from "../../../api/client";
import { Button } from "../../../components/Button";
import { CategoryIcon, CategoryLabel } from "../../../components/categories";
import { ConfirmDialog } from "../../../components/ConfirmDialog";
import { rememberDialogOpener } from "../../../components/dialogOpener";
import { EditIcon, TrashIcon } from "../../../components/icons";
import { ModalDialog } from "../../../components/ModalDialog";
import { ToggleSwitch } from "../../../components/ToggleSwitch";
import { t } from "../../../i18n";
import { useLocation } from "../../../router";
import { useView } from "../../../useView";
import type { CategoriesCardView, CategoryRow } from "./api";
import "./categories-card.css";
import { DialogFooter } from "../../../components/DialogFooter";
import { Field } from "../../../components/Field";

/** The dialog open on the card: the category form (new or one category), or a deletion to confirm. */
type OpenDialog = { kind: "form"; category: CategoryRow | null; headerId: string } | { kind: "delete"; id: string };

function CategoryForm({
  view,
  category,
  headerId: initialHeader,
  onDone,
}: {
  view: CategoriesCardView;
  category: CategoryRow | null;
  headerId: string;
  onDone: () => void;
}) {
  const [name, setName] = useState(category?.name ?? "");
  const [headerId, setHeaderId] = useState(
    view.headers.some((header) => header.id === initialHeader) ? initialHeader : (view.headers[0]?.id ?? ""),
  );
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const nameRef = useRef<HTMLInputElement>(null);
  useEffect(() => {
    if (!category) nameRef.current?.focus();
  }, []);
  const typeLabel = view.headers.find((header) => header.id === headerId)?.typeLabel ?? "";

  const onSubmit = async (event: Event) => {
    event.preventDefault();
    if (busy) return;
    setBusy(true);
    try {
      const answer = category
        ? await api.command("upsertCategory", { id: category.id, name, headerId })
        : await api.command("newCategory", { name, headerId });
      if (answer.ok) onDone();
      else setError(answer.error);
    } finally {
      setBusy(false);
    }
  };

  return (
    <form class="form" aria-labelledby="dialog-title" noValidate onSubmit={onSubmit}>
      <Field label={t("categories.name")}>
        <input
          ref={nameRef}
          class="input"
          type="text"
          value={name}
          onInput={(event) => setName(event.currentTarget.value)}
        />
      </Field>
      <Field label={t("categories.header")}>
        <select class="input" value={headerId} onChange={(event) => setHeaderId(event.currentTarget.value)}>
          {view.headers.map((header) => (
            <option key={header.id} value={header.id}>
              {header.name}
            </option>
          ))}
        </select>
        <span class="muted small category-form-type">{typeLabel}</span>
      </Field>
      <DialogFooter error={error} busy={busy} onCancel={onDone} />
    </form>
  );
}

/** The settings card "Catégories": every category under its header, with its switch and actions. */
export function CategoriesCard() {
  const view = useView("categoriesCard", {});
  const [dialog, setDialog] = useState<OpenDialog | null>(null);
  const { hash } = useLocation();
  const cardRef = useRef<HTMLElement>(null);
  const titleRef = useRef<HTMLHeadingElement>(null);
  const loaded = view !== null;

  // Arriving at #categories, or the anchor changing to it, brings the card to the top.
  useEffect(() => {
    if (hash !== "#categories" || !loaded) return;
    titleRef.current?.focus({ preventScroll: true });
    cardRef.current?.scrollIntoView({ block: "start" });
  }, [hash, loaded]);

  if (!view) return null;
  const close = () => setDialog(null);
  return (
    <section id="categories" class="card categories-card" aria-labelledby="categories-title" ref={cardRef}>
      <div class="categories-head">
        <div>
          <h2 id="categories-title" class="card-title" tabIndex={-1} ref={titleRef}>
            {t("categories.title")}
          </h2>
          <p class="muted">{t("categories.usedHint")}</p>
        </div>
        <Button
          onClick={(event) => {
            rememberDialogOpener(event.currentTarget as HTMLElement);
            setDialog({ kind: "form", category: null, headerId: "" });
          }}
        >{t("categories.add")}</Button>
      </div>
      <div class="categories-table-wrap">
        <table class="categories-table">
          <thead>
            <tr>
              <th scope="col">{t("categories.name")}</th>
              <th scope="col">{t("categories.type")}</th>
              <th scope="col">{t("categories.active")}</th>
              <td />
            </tr>
          </thead>
          <tbody>
            {view.groups.map((group, index) => [
              <tr key={`header-${index}`} class="category-header-row">
                <th scope="colgroup" colSpan={4}>
                  <span class="category-header-name">
                    <CategoryIcon id={group.headerId} />
                    {group.name}
                  </span>
                </th>
              </tr>,
              ...group.rows.map((row, position) => (
                <tr key={`${index}-${position}-${row.id}`} class={row.active ? "" : "is-inactive"}>
                  <td class="category-name-cell">
                    <CategoryLabel id={row.id} name={row.name} inactive={!row.active} />
                  </td>
                  <td class="category-type-cell">{row.type}</td>
                  <td>
                    <ToggleSwitch
                      checked={row.active}
                      label={t("categories.active")}
                      onChange={(active) => void api.run("setCategoryActive", { id: row.id, active })}
                    />
                  </td>
                  <td>
                    <div class="category-actions">
                    <button
                      type="button"
                      class="icon-button"
                      aria-label={t("categories.edit")}
                      title={t("categories.edit")}
                      onClick={(event) => {
                        rememberDialogOpener(event.currentTarget);
                        setDialog({ kind: "form", category: row, headerId: group.headerId });
                      }}
                    >
                      <EditIcon />
                    </button>
                    <button
                      type="button"
                      class="icon-button icon-button-danger"
                      aria-label={t("common.delete")}
                      title={t("common.delete")}
                      onClick={(event) => {
                        rememberDialogOpener(event.currentTarget);
                        setDialog({ kind: "delete", id: row.id });
                      }}
                    >
                      <TrashIcon />
                    </button>
                    </div>
                  </td>
                </tr>
              )),
            ])}
          </tbody>
        </table>
      </div>
      {dialog?.kind === "form" && (
        <ModalDialog title={dialog.category ? t("categories.edit") : t("categories.add")} onClose={close}>
          <CategoryForm view={view} category={dialog.category} headerId={dialog.headerId} onDone={close} />
        </ModalDialog>
      )}
      {dialog?.kind === "delete" && (
        <ConfirmDialog
          title={t("common.delete")}
          message={t("categories.confirmDelete")}
          onCancel={close}
          onConfirm={() => {
            const id = dialog.id;
            close();
            void api.run("deleteCategory", { id });
          }}
        />
      )}
    </section>
  );
}
