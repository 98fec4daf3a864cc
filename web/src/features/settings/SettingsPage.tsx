// The settings page: the fal.ai key, the voice library, the output folder and the interface
// scale. The key and the folder are pending until "Save Settings"; the scale applies at once.
import { useEffect, useState } from "react";
import { Link } from "react-router";
import { ArrowLeft, Check, Eye, EyeOff, FolderOpen, KeyRound, Lock, Monitor, Music, RotateCcw, Save } from "lucide-react";
import { checkOutputFolder, errorText, invoke } from "../../platform";
import { useVoiceStore } from "../voices";
import { DEFAULT_OUTPUT_DIRECTORY, chosenOutputFolder, useSettingsStore } from "./settingsStore";
import { KEYRING_FAILURE, KEYRING_WAITING, SettingsSections, UiScaleOptions, type SettingsSectionKey } from "./settingsRules";
import { useSavedFeedback } from "./useSavedFeedback";
import { VoiceCard } from "./VoiceCard";
import "./SettingsPage.css";

const SECTION_ICONS: Record<SettingsSectionKey, typeof KeyRound> = {
  "api-keys": KeyRound,
  voices: Music,
  output: FolderOpen,
  display: Monitor,
};

export const FAL_KEYS_PAGE = "https://fal.ai/dashboard/keys";

export function SettingsPage() {
  const falApiKey = useSettingsStore((s) => s.falApiKey);
  const outputDirectory = useSettingsStore((s) => s.outputDirectory);
  const [section, setSection] = useState<SettingsSectionKey>("api-keys");
  // Until the user types, the field shows the stored key, also one that the keyring hands over
  // after the page opened (a keyring waiting for its unlock answers late).
  const [typedKey, setTypedKey] = useState<string | null>(null);
  const pendingKey = typedKey ?? falApiKey ?? "";
  const falApiKeyKnown = useSettingsStore((s) => s.falApiKeyKnown);
  const [pendingFolder, setPendingFolder] = useState(() => outputDirectory);
  const [keyShown, setKeyShown] = useState(false);
  const [saved, showSaved, hideSaved] = useSavedFeedback();
  const [keyFailure, setKeyFailure] = useState<string | null>(null);

  useEffect(() => {
    void useVoiceStore.getState().refresh();
  }, []);

  // The keyring may take its time: the button says so meanwhile, and while the keyring asks the
  // user for a password in a window of its own, the page says what it waits for.
  const [storing, setStoring] = useState(false);
  const waitingForKeyring = useSettingsStore((s) => s.keyringWaits > 0);

  const saveSettings = async () => {
    const { setFalApiKey, setOutputDirectory } = useSettingsStore.getState();
    // A new save: an earlier one's "Saved" must not stand for this one while it runs or if it fails.
    hideSaved();
    setOutputDirectory(pendingFolder);
    // A field the user never touched, while the keyring has not yet handed over the stored key,
    // shows no key; saving it is no request to remove that key.
    if (typedKey === null && !falApiKeyKnown) {
      showSaved();
      return;
    }
    setStoring(true);
    const stored = await setFalApiKey(pendingKey || null);
    setStoring(false);
    if (stored) {
      setKeyFailure(null);
      showSaved();
    } else {
      setKeyFailure(pendingKey ? KEYRING_FAILURE : "Could not remove the key from the system keyring");
      setSection("api-keys");
    }
  };

  const title = SettingsSections.find((s) => s.key === section)!.label;
  return (
    <div className="settings-page">
      <nav className="settings-nav" aria-label="Settings">
        <Link to="/canvas" className="settings-back">
          <ArrowLeft size={14} aria-hidden="true" />
          Back
        </Link>
        <h1 className="settings-heading">Settings</h1>
        {SettingsSections.map(({ key, label }) => {
          const Icon = SECTION_ICONS[key];
          return (
            <button
              key={key}
              type="button"
              className={`settings-nav-item${key === section ? " is-active" : ""}`}
              aria-current={key === section ? "page" : undefined}
              onClick={() => setSection(key)}
            >
              <Icon size={16} aria-hidden="true" />
              {label}
            </button>
          );
        })}
        <div className="settings-nav-space" />
        <p className="settings-keyring-wait" role="status">
          {waitingForKeyring && (
            <>
              {KEYRING_WAITING}
              <span className="settings-keyring-wait-detail"> Answer its window to continue.</span>
            </>
          )}
        </p>
        <button
          type="button"
          className={`btn settings-save${saved && !storing ? " is-saved" : ""}`}
          disabled={storing}
          onClick={() => void saveSettings()}
        >
          {saved && !storing ? <Check size={16} aria-hidden="true" /> : <Save size={16} aria-hidden="true" />}
          {storing ? "Saving…" : saved ? "Saved" : "Save Settings"}
        </button>
      </nav>
      <main className="settings-main">
        <header className="settings-main-header">
          <h2>{title}</h2>
        </header>
        <div className="settings-content">
          {section === "api-keys" && (
            <ApiKeysSection
              pendingKey={pendingKey}
              onKeyChange={setTypedKey}
              keyShown={keyShown}
              onToggleShown={() => setKeyShown((shown) => !shown)}
              failure={keyFailure}
            />
          )}
          {section === "voices" && <VoicesSection />}
          {section === "output" && <OutputSection pendingFolder={pendingFolder} onChoose={setPendingFolder} />}
          {section === "display" && <DisplaySection />}
        </div>
      </main>
    </div>
  );
}

function ApiKeysSection(props: {
  pendingKey: string;
  onKeyChange(key: string): void;
  keyShown: boolean;
  onToggleShown(): void;
  failure: string | null;
}) {
  return (
    <div className="settings-section">
      <div className="settings-field">
        <div className="settings-label-row">
          <label className="settings-label" htmlFor="replicate-key">
            Replicate API Key
          </label>
          <span className="settings-badge">
            <Lock size={10} aria-hidden="true" />
            Coming Soon
          </span>
        </div>
        <div className="settings-key-field is-disabled">
          <input id="replicate-key" type="password" value="" readOnly disabled placeholder="r8_••••••••••••••••" tabIndex={-1} />
          <Eye size={14} aria-hidden="true" />
        </div>
        <p className="settings-note">Replicate integration is not yet available.</p>
      </div>
      <hr className="settings-divider" />
      <div className="settings-field">
        <label className="settings-label" htmlFor="fal-key">
          Fal.ai API Key
        </label>
        <div className="settings-key-field">
          {/* The key never enters the browser's form memory or spelling services. */}
          <input
            id="fal-key"
            type={props.keyShown ? "text" : "password"}
            value={props.pendingKey}
            placeholder="xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx:xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
            autoComplete="off"
            spellCheck={false}
            autoCapitalize="off"
            autoCorrect="off"
            data-lpignore="true"
            aria-invalid={props.failure ? true : undefined}
            aria-describedby={props.failure ? "fal-key-failure" : undefined}
            onChange={(event) => props.onKeyChange(event.target.value)}
          />
          <button
            type="button"
            className="icon-btn settings-key-toggle"
            aria-label={props.keyShown ? "Hide key" : "Show key"}
            aria-pressed={props.keyShown}
            onClick={props.onToggleShown}
          >
            {props.keyShown ? <EyeOff size={14} /> : <Eye size={14} />}
          </button>
        </div>
        {props.failure && (
          <p id="fal-key-failure" className="settings-error" role="alert">
            {props.failure}
            <span className="settings-error-detail"> The key is used until the app closes.</span>
          </p>
        )}
        <p className="settings-note">
          Get your key at{" "}
          <a
            href={FAL_KEYS_PAGE}
            onClick={(event) => {
              event.preventDefault();
              invoke("plugin:opener|open_url", { url: FAL_KEYS_PAGE }).catch((failure: unknown) =>
                console.warn("[settings] Could not open the link:", failure),
              );
            }}
          >
            fal.ai
          </a>
        </p>
      </div>
    </div>
  );
}

function VoicesSection() {
  const voices = useVoiceStore((s) => s.voices);
  const renameVoice = useVoiceStore((s) => s.renameVoice);
  const deleteVoice = useVoiceStore((s) => s.deleteVoice);
  const [playingVoiceId, setPlayingVoiceId] = useState<string | null>(null);
  return (
    <div className="settings-section">
      <p className="settings-lead">Saved voices you can reuse across MiniMax speech models.</p>
      {voices.length === 0 ? (
        <div className="settings-voices-empty">
          <Music size={24} aria-hidden="true" />
          <p className="settings-voices-empty-title">No saved voices yet</p>
          <p>Clone a voice and click “Save” in the Voice Cloning node.</p>
        </div>
      ) : (
        <ul className="settings-voices">
          {voices.map((voice) => (
            <li key={voice.id}>
              <VoiceCard
                {...voice}
                isPlaying={voice.id === playingVoiceId}
                onPlay={setPlayingVoiceId}
                onStop={() => setPlayingVoiceId(null)}
                onRename={renameVoice}
                onDelete={(id) => void deleteVoice(id)}
              />
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}

async function chooseOutputDirectory(): Promise<string | null> {
  try {
    const chosen: unknown = await invoke("plugin:dialog|open", {
      options: { directory: true, multiple: false, title: "Choose Output Directory" },
    });
    return typeof chosen === "string" && chosen ? chosen : null;
  } catch (failure) {
    console.warn("[settings] The folder picker failed:", failure);
    return null;
  }
}

function refusal(folder: string, reason: unknown): string {
  return `“${folder}” cannot hold results: ${errorText(reason)}.`;
}

function OutputSection({ pendingFolder, onChoose }: { pendingFolder: string; onChoose(path: string): void }) {
  const [problem, setProblem] = useState<string | null>(null);
  const chosen = chosenOutputFolder(pendingFolder);

  // A folder kept by an earlier version was never checked: say so before a run fails to save there.
  useEffect(() => {
    if (chosen === null) return;
    let current = true;
    checkOutputFolder(chosen).then(
      () => current && setProblem(null),
      (reason: unknown) => current && setProblem(refusal(chosen, reason)),
    );
    return () => {
      current = false;
    };
  }, [chosen]);

  const browse = async () => {
    const path = await chooseOutputDirectory();
    if (!path) return;
    try {
      await checkOutputFolder(path);
    } catch (reason) {
      setProblem(refusal(path, reason));
      return;
    }
    setProblem(null);
    onChoose(path);
  };

  return (
    <div className="settings-section">
      <p className="settings-lead">Where generated images, videos, and audio will be saved on your device.</p>
      <div className="settings-field">
        <span className="settings-label" id="output-folder-label">
          Directory Path
        </span>
        <div className="settings-folder-row">
          <div className={`settings-folder${pendingFolder ? "" : " is-empty"}`} aria-labelledby="output-folder-label" title={pendingFolder}>
            {pendingFolder || "~/Documents/Tessaloom/Outputs"}
          </div>
          <button type="button" className="btn btn-outline" onClick={() => void browse()}>
            <FolderOpen size={14} aria-hidden="true" />
            Browse
          </button>
          {chosen !== null && (
            <button
              type="button"
              className="btn btn-outline"
              onClick={() => {
                setProblem(null);
                onChoose(DEFAULT_OUTPUT_DIRECTORY);
              }}
            >
              <RotateCcw size={14} aria-hidden="true" />
              Use Default
            </button>
          )}
        </div>
        {problem && (
          <p className="settings-error" role="alert">
            {problem}
          </p>
        )}
        <p className="settings-note">Click Browse to choose a folder; Use Default goes back to the default location.</p>
      </div>
    </div>
  );
}

function DisplaySection() {
  const uiScale = useSettingsStore((s) => s.uiScale);
  const setUiScale = useSettingsStore((s) => s.setUiScale);
  return (
    <div className="settings-section">
      <p className="settings-lead">Adjust the interface scale to make everything larger or smaller.</p>
      <div className="settings-field">
        <span className="settings-label" id="ui-scale-label">
          UI Scale
        </span>
        <div className="settings-scales" role="group" aria-labelledby="ui-scale-label">
          {UiScaleOptions.map((option) => (
            <button
              key={option.value}
              type="button"
              className={`settings-scale${option.value === uiScale ? " is-active" : ""}`}
              aria-pressed={option.value === uiScale}
              onClick={() => setUiScale(option.value)}
            >
              {option.label}
            </button>
          ))}
        </div>
        <p className="settings-note">Changes apply immediately. Default is 100%.</p>
      </div>
    </div>
  );
}
