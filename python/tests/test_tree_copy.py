"""The packaging tests build from a copy of what git tracks: a virtual
environment, a Wine prefix whose z: drive links to /, or any other untracked
folder in the checkout stays out, and links are never followed."""

import os
import subprocess

from conftest import copy_tracked_files


def git(repo, *args):
    subprocess.run(["git", "-C", str(repo), *args], check=True, capture_output=True)


def test_copy_holds_the_tracked_files_only_and_follows_no_link(tmp_path):
    repo = tmp_path / "repo"
    (repo / "src").mkdir(parents=True)
    (repo / "src" / "a.cpp").write_text("int a;\n")
    (repo / "gone.txt").write_text("deleted after the commit\n")
    os.symlink("src/a.cpp", repo / "tracked-link")
    os.symlink("/", repo / "to-root")  # tracked, pointing at the whole file system
    git(repo, "init", "-q")
    git(repo, "add", ".")
    git(repo, "-c", "user.name=t", "-c", "user.email=t@t", "commit", "-qm", "tree")
    (repo / "src" / "a.cpp").write_text("int a = 1;\n")  # an uncommitted edit is copied
    (repo / "gone.txt").unlink()
    (repo / "wine" / "dosdevices").mkdir(parents=True)
    os.symlink("/", repo / "wine" / "dosdevices" / "z:")  # untracked, as a Wine prefix has
    (repo / "v").mkdir()
    (repo / "v" / "pyvenv.cfg").write_text("home = /usr/bin\n")

    copy = copy_tracked_files(repo, tmp_path / "copy")
    found = sorted(str(p.relative_to(copy)) for p in copy.rglob("*"))
    assert found == ["src", "src/a.cpp", "to-root", "tracked-link"]
    assert (copy / "src" / "a.cpp").read_text() == "int a = 1;\n"
    assert os.readlink(copy / "tracked-link") == "src/a.cpp"
    assert os.readlink(copy / "to-root") == "/"
