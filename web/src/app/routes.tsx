// The page's routes: four pages inside the one root layout.
import type { RouteObject } from "react-router";
import { CanvasPage } from "../features/canvas";
import { Dashboard } from "../features/dashboard";
import { ModelsPage } from "../features/models";
import { SettingsPage } from "../features/settings";
import { RootLayout } from "./RootLayout";

export const routes: RouteObject[] = [
  {
    id: "RootRoute",
    path: "/",
    element: <RootLayout />,
    children: [
      { id: "IndexRoute", index: true, element: <Dashboard /> },
      { id: "CanvasRoute", path: "canvas", element: <CanvasPage /> },
      { id: "ModelsRoute", path: "models", element: <ModelsPage /> },
      { id: "SettingsRoute", path: "settings", element: <SettingsPage /> },
    ],
  },
];
