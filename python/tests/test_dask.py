"""Beyond one process: a Dask DataFrame fitted partition by partition on a
dask.distributed cluster of two worker processes, and a multiprocessing pool,
give the single-process table; each worker loads the data once."""

import multiprocessing
import os

import pytest

import kelvra
from conftest import make_clients

pd = pytest.importorskip("pandas", reason="pandas is not installed (Debian: python3-pandas)")


@pytest.fixture(scope="module")
def frame(tmp_path_factory):
    path = make_clients(120, tmp_path_factory.mktemp("dask") / "clients.csv", seed=9)
    return pd.read_csv(path)


def loads():
    return os.getpid(), kelvra._data.shipped_loads


def fit_and_count(part):
    return kelvra.fit_frame(part), loads()


def test_a_dask_dataframe_on_a_local_cluster(frame):
    dd = pytest.importorskip("dask.dataframe", reason="dask is not installed (Debian: python3-dask)")
    distributed = pytest.importorskip("distributed", reason="dask.distributed is not installed "
                                      "(Debian: python3-distributed)")
    want = kelvra.fit_frame(frame)
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None,
                                  silence_logs=40) as cluster, distributed.Client(cluster) as client:
        ddf = dd.from_pandas(frame, npartitions=6)
        got = ddf.map_partitions(kelvra.fit_frame, meta=kelvra.tidy_meta()).compute()
        counts = client.run(loads)
        pids = {pid for pid, _ in counts.values()}
    pd.testing.assert_frame_equal(got.reset_index(drop=True), want)
    assert len(pids) == 2 and os.getpid() not in pids
    assert sorted(n for _, n in counts.values()) == [1, 1]


def test_a_multiprocessing_pool(frame):
    want = kelvra.fit_frame(frame)
    parts = [frame.iloc[i:i + 20] for i in range(0, len(frame), 20)]
    with multiprocessing.get_context("spawn").Pool(2) as pool:
        results = pool.map(fit_and_count, parts, chunksize=1)
    got = pd.concat([tidy for tidy, _ in results], ignore_index=True)
    pd.testing.assert_frame_equal(got, want)
    seen = {}
    for _, (pid, n) in results:
        seen[pid] = max(seen.get(pid, 0), n)
    assert os.getpid() not in seen and set(seen.values()) == {1}
