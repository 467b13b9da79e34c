"""Tests of the artwork generator and of the committed library (python3 tools/art/test_art.py)."""
import copy
import json
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import build  # noqa: E402
import characters  # noqa: E402
import check  # noqa: E402
import park  # noqa: E402
import park_rides  # noqa: E402
import contract  # noqa: E402
import country  # noqa: E402
import standing  # noqa: E402
import svg  # noqa: E402

sys.path.insert(0, os.path.join(HERE, "..", "bad_input"))
import hostile  # noqa: E402
import svg_limits  # noqa: E402


class CommittedLibrary(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.lib = build.make()

    def test_files_on_disk_are_what_the_generator_makes(self):
        # a hand edit of a generated file, or a generator change left unbuilt, shows here
        self.assertEqual(check.stale_files(self.lib, build.ASSETS), [])

    def test_generation_is_deterministic(self):
        again = build.make()
        self.assertEqual(again.json_text(), self.lib.json_text())
        self.assertEqual(again.svg, self.lib.svg)

    def test_library_keeps_the_contract(self):
        self.assertEqual(check.problems(self.lib), [])

    def test_poses_of_a_species_share_one_canvas_and_origin(self):
        # the timelines swap pose pictures frame by frame: a different size or origin would jump
        for sp in characters.ORDER:
            boxes = {(p["width"], p["height"], p["originX"], p["originY"])
                     for pid, p in self.lib.pictures.items() if pid.startswith(sp + "_")}
            self.assertEqual(len(boxes), 1, sp)

    def test_every_pose_has_a_picture_including_the_seated_one(self):
        for sp in characters.ORDER:
            for pose in list(characters.POSES):
                self.assertIn("%s_%s" % (sp, pose.lower()), self.lib.pictures)

    def test_character_runs_show_a_picture_on_every_frame_but_the_hidden_ones(self):
        syms = {n: s.json() for n, s in self.lib.symbols.items()}
        for name in check.CHARACTERS:
            end = contract.frames(name)
            shown = set()
            for L in syms[name]["layers"]:
                # effects (drops, ripples, Zs) do not count: the character itself must be drawn
                if L.get("symbol") == "FX_Zzz" or L.get("picture", "").startswith("fx_"):
                    continue
                shown.update(range(L["from"], L["to"] + 1))
            self.assertEqual(shown, set(range(1, end + 1)) - set(range(10, 20)), name)


    def test_a_gate_held_on_the_first_closing_frame_reads_as_closing(self):
        # arm at least half way down with its lamp lit, where "Open" shows it raised
        sym = self.lib.symbols["ACT1_Crossing"].json()
        closing = sym["labels"]["Closing"]

        def arm_rotation(fr):
            for L in sym["layers"]:
                if L.get("picture") == "act1_gate_arm":
                    return [k for k in L["keys"] if k["frame"] <= fr][-1]["rotation"]

        def lit(fr):
            return any(L.get("picture") == "act1_gate_light" and L["from"] <= fr <= L["to"] for L in sym["layers"])

        self.assertLess(arm_rotation(1), -70)
        self.assertFalse(lit(1))
        self.assertGreaterEqual(arm_rotation(closing), -41)
        self.assertTrue(lit(closing))

    def test_small_touch_targets_take_a_whole_finger(self):
        # the art direction's minimum, 64 x 64 px on the stage: the station clock, the park's
        # balloons (at their placement's scale) and the title's car (at the back of its loop)
        syms = {n: s.json() for n, s in self.lib.symbols.items()}

        def scales(owner, **match):
            for L in syms[owner]["layers"]:
                if all(L.get(k) == v for k, v in match.items()):
                    yield min(abs(k.get("scaleY", 1)) for k in L["keys"])

        def size(pid, scale):
            p = self.lib.pictures[pid]
            return p["width"] * scale, p["height"] * scale
        targets = [("act1_clock", next(scales("ACT1", instance="Clock")))]
        targets += [("act1_balloon_" + c, sc) for c in ("blue", "red", "yellow")
                    for sc in scales("ACT1", symbol="ACT1_Baloon_1")]
        targets += [("title_car", next(scales("ACT0_Car_Ride", picture="title_car")))]
        for pid, sc in targets:
            w, h = size(pid, sc)
            self.assertGreaterEqual(min(w, h), 64, "%s is %.0f x %.0f px" % (pid, w, h))

    def test_the_gate_stays_clear_of_the_title_toys(self):
        data = json.loads(self.lib.json_text())
        syms, pics, paths = data["symbols"], data["pictures"], data["paths"]
        self.assertEqual(check.gate_problems(syms, pics, paths), [])
        # the banner's old place, over the park's sign and the train's track, is refused
        old = check.BANNER_BOX
        try:
            check.BANNER_BOX = (6, 570, 480, 120)
            found = " ".join(check.gate_problems(syms, pics, paths))
            self.assertIn("ACT0_Train", found)
            self.assertIn("BT_ACT1", found)
        finally:
            check.BANNER_BOX = old
        # so is the button in the home button's corner, beside the sun
        main = copy.deepcopy(syms["MainTimeline"])
        for L in main["layers"]:
            if L.get("instance") == "moreApps":
                L["keys"] = [dict(L["keys"][0], x=960, y=64)]
        found = check.gate_problems(dict(syms, MainTimeline=main), pics, paths)
        self.assertTrue(any("moreApps overlaps Sun" in p for p in found), found)

    def test_the_park_leaves_in_view_what_a_child_looks_for(self):
        lib = self.lib
        box = park.picture_box

        def apart(a, b, what):
            self.assertFalse(park.overlap(a, b), "%s: %s and %s overlap" % (what, a, b))
        # the ball at rest is clear of the rider the slide drops at its foot
        _, st = park_rides.slide_copy_state(50)
        (_, (sx, sy), sc) = next(r[1:] for r in park.LAWN if r[0] == "Toboggan")
        rider = box(lib, "cochon_seated", sx + st["x"] * sc, sy + st["y"] * sc, st["scaleX"] * sc, st["scaleY"] * sc)
        apart(box(lib, "act1_ball", park.BALL_X, park.BALL_FLOOR, 1, 1), rider, "ball and landed rider")
        # the car is seen on its start frame, not behind a bridge
        x, y, sc, _ = park.car_at(130)
        car = box(lib, "act1_car_side_back", x, y, sc, sc)
        for bx, by in park.BRIDGES:
            d = park.depth(by)
            apart(car, box(lib, "act1_bridge_top_1", bx, by, d, d), "car at its start and a bridge")
        # waiting at the top crossing, the car stands clear above a wagon on the crossing
        x, y, sc, _ = park.car_at(park.CAR_STOP_TOP)
        d = park.depth(park.BACK_Y)
        wagon_top = box(lib, "act1_wagon_back", x, park.BACK_Y, d, d)[1]
        self.assertLess(box(lib, "act1_car_rear", x, y, sc, sc)[3] + 12, wagon_top)
        # the swing's ropes are drawn over its riders, who sit between them
        layers = self.lib.symbols["Balancoire_A"].json()["layers"]
        ropes = min(i for i, L in enumerate(layers) if L.get("picture") == "act1_swing_ropes")
        copies = max(i for i, L in enumerate(layers) if L.get("instance") in ("Mirou", "Cochon", "Lapin"))
        self.assertGreater(ropes, copies)

    def test_the_town_and_the_countryside_characters_stand_whole_and_clear(self):
        self.assertEqual(standing.problems(self.lib), [])

    def test_each_cloud_keeps_a_band_of_sky_no_other_cloud_drifts_into(self):
        # whatever frames the clouds start on, the top of each cloud stays in view above the ones
        # drawn over it, a band a finger can take (64 px)
        syms = {n: s.json() for n, s in self.lib.symbols.items()}
        body = self.lib.pictures["act4_cloud"]
        spans = []
        for n, (name, y) in enumerate(country.CLOUDS):
            keys = next(L for L in syms["ACT4_Cloud_Drift_%d" % (n + 1)]["layers"] if L.get("instance") == "Anim")["keys"]
            ys = [k.get("y", 0) for k in keys]
            # the top of the body at its highest and at its lowest bob
            spans.append((y + min(ys) - body["originY"], y + max(ys) - body["originY"]))
        for n in range(len(spans) - 1):
            covered_from = min(spans[m][0] for m in range(n + 1, len(spans)))
            self.assertGreaterEqual(covered_from - spans[n][1], 64, country.CLOUDS[n][0])


class ContractChecker(unittest.TestCase):
    """The checker must notice the faults that would break the code's lookups."""

    @classmethod
    def setUpClass(cls):
        lib = build.make()
        cls.data = json.loads(lib.json_text())
        cls.svg = lib.svg

    def problems_after(self, change):
        data = copy.deepcopy(self.data)
        change(data)
        return check.problems(data, self.svg, data["pictures"])

    def test_faults_are_reported(self):
        def layer(data, sym, inst):
            return next(L for L in data["symbols"][sym]["layers"] if L.get("instance") == inst)

        cases = {
            "label moved": lambda d: d["symbols"]["PersoMirou"]["labels"].update(Draging=38),
            "wrong frame count": lambda d: d["symbols"]["PersoLapin"].update(frames=230),
            "child renamed": lambda d: layer(d, "ACT2", "Renard").update(instance="renard"),
            "child on wrong frames": lambda d: layer(d, "MainTimeline", "ACT4").update({"from": 59}),
            "transition not on top": lambda d: d["symbols"]["MainTimeline"]["layers"].reverse(),
            "board without Touch": lambda d: d["symbols"]["Panneau_ACT3_Board"]["labels"].clear(),
            "note label missing": lambda d: d["symbols"]["Note"]["labels"].pop("OFF"),
            "picture size differs": lambda d: d["pictures"]["bt_home"].update(width=101),
            "character shows while hidden": lambda d: d["symbols"]["PersoRenard"]["layers"][0].update(to=12),
        }
        for what, change in cases.items():
            with self.subTest(what):
                self.assertNotEqual(self.problems_after(change), [])

    def test_a_picture_over_the_loaders_limits_is_refused_by_the_limit_it_is_over(self):
        for what, text, limit in hostile.hostile_svgs(points=100000):
            with self.subTest(what):
                svg = dict(self.svg, bt_home=text)
                said = svg_limits.LIMITS[limit][1] + ":"
                self.assertTrue(any(p.startswith("picture bt_home: " + said)
                                    for p in check.problems(self.data, svg, self.data["pictures"])))

    def test_a_label_moved_by_its_class_fails_the_check_and_the_generator_follows(self):
        # a scratch copy of the contract, as romp-contract writes it after the class's change
        declared = copy.deepcopy(contract.classes())
        drawn = declared["PersoMirou"]["labels"]["Draging"]
        declared["PersoMirou"]["labels"]["Draging"] = drawn + 1
        with tempfile.TemporaryDirectory() as tmp:
            scratch = os.path.join(tmp, "contract.json")
            with open(scratch, "w", encoding="utf-8") as fh:
                json.dump({"format": "romp-contract/1", "classes": declared}, fh)
            before = os.environ.get("ROMP_CONTRACT")
            os.environ["ROMP_CONTRACT"] = scratch
            try:
                self.assertIn("PersoMirou: label Draging is on frame %d, not %d" % (drawn, drawn + 1),
                              check.problems(self.data, self.svg, self.data["pictures"]))
                regenerated = json.loads(build.make().json_text())
                self.assertEqual(regenerated["symbols"]["PersoMirou"]["labels"]["Draging"], drawn + 1)
            finally:
                if before is None:
                    del os.environ["ROMP_CONTRACT"]
                else:
                    os.environ["ROMP_CONTRACT"] = before


class PaintOpacity(unittest.TestCase):
    """A lone shape's opacity goes onto its one paint; anything else is left as it is."""

    def test_opacity_moves_onto_the_one_paint_only(self):
        cases = [
            ('<ellipse rx="1" fill="#FFF" opacity="0.5"/>', '<ellipse rx="1" fill="#FFF" fill-opacity="0.5"/>'),
            ('<circle r="1" opacity="0.5"/>', '<circle r="1" fill-opacity="0.5"/>'),  # unset fill paints
            ('<path d="M0,0" fill="none" stroke="#000" opacity="0.5"/>',
             '<path d="M0,0" fill="none" stroke="#000" stroke-opacity="0.5"/>'),
            # both paints, a group, an opacity already split: unchanged
            ('<rect fill="#FFF" stroke="#000" opacity="0.5"/>', None),
            ('<g opacity="0.5"><rect fill="#FFF"/></g>', None),
            ('<rect fill="#FFF" fill-opacity="0.4" opacity="0.5"/>', None),
        ]
        for before, after in cases:
            with self.subTest(before):
                self.assertEqual(svg.paint_opacity(before), after or before)



if __name__ == "__main__":
    unittest.main()
