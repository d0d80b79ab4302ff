import { useEffect, useState } from "preact/hooks";
import { currentFailures, dismissCommandFailure, onFailures, retryViews } from "../api/failures";
import { t } from "../i18n";
import { Button } from "./Button";
import "./FailureNotice.css";

/**
 * The shell's notice of what failed away from any form: the message of a
 * refused or failed command, and a view that could not be read, with a retry.
 */
export function FailureNotice() {
  const [failures, setFailures] = useState(currentFailures);
  useEffect(() => onFailures(setFailures), []);
  if (failures.command === null && failures.views.size === 0) return null;
  return (
    <div class="failure-notices">
      {failures.views.size > 0 && (
        <div class="failure-notice" role="alert">
          <span>{t("common.viewFailed")}</span>
          <Button variant="secondary" onClick={retryViews}>
            {t("common.retry")}
          </Button>
        </div>
      )}
      {failures.command !== null && (
        <div class="failure-notice" role="alert">
          <span>{failures.command}</span>
          <Button variant="ghost" onClick={dismissCommandFailure}>
            {t("common.close")}
          </Button>
        </div>
      )}
    </div>
  );
}
