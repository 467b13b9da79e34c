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
import contract  # noqa: E402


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


if __name__ == "__main__":
    unittest.main()
