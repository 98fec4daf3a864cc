// The page's routes: four pages inside the one root layout.
import type { RouteObject } from "react-router";
import { CanvasPage } from "../pages/canvas/CanvasPage";
import { Dashboard } from "../pages/dashboard/Dashboard";
import { ModelsPage } from "../pages/models/ModelsPage";
import { SettingsPage } from "../pages/settings/SettingsPage";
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
