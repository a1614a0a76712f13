// HTTPS with the certificate that the server makes itself, and with a given one.
#include "integration/appliance/ApplianceTest.h"

namespace appliance_test {

class Tls : public ApplianceTest {
protected:
    void SetUp() override {
        StartServer();
        Login();
    }

    [[nodiscard]] std::string SecureUrl(const std::string& host, const std::string& path) {
        return "https://" + host + ":" + std::to_string(Server().HttpsPort()) + path;
    }
    [[nodiscard]] CurlResult Trusting(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"--cacert", Server().AuthorityFile()});
        return Curl(arguments);
    }
};

TEST_F(Tls, IsTrustedThroughItsAuthorityUnderEachLocalName) {
    EXPECT_EQ(Trusting({SecureUrl("127.0.0.1", "/endpoints")}).status, 200);
    EXPECT_EQ(Trusting({"-4", SecureUrl("localhost", "/endpoints")}).status, 200);
    const std::string port = std::to_string(Server().HttpsPort());
    EXPECT_EQ(Trusting({"--connect-to", "[::1]:1:127.0.0.1:" + port, "https://[::1]:1/endpoints"}).status, 200);
}

TEST_F(Tls, IsNotTrustedWithoutItNorUnderAnotherName) {
    constexpr int certificateProblem = 60;
    EXPECT_EQ(Curl({SecureUrl("127.0.0.1", "/endpoints")}).exitCode, certificateProblem);
    const std::string port = std::to_string(Server().HttpsPort());
    EXPECT_EQ(
        Trusting({"--connect-to", "elsewhere.example:1:127.0.0.1:" + port, "https://elsewhere.example:1/endpoints"})
            .exitCode,
        certificateProblem);
}

TEST_F(Tls, CarriesUploadsAndDownloadsOfAllSizes) {
    for (const std::size_t size : {0U, 1U, 16384U, 262144U, 262145U, 5'000'000U}) {
        std::string content(size, '\0');
        for (std::size_t i = 0; i < size; ++i) {
            content[i] = static_cast<char>(i * 31 + i / 253);
        }
        WriteFile(Server().Scratch("upload"), content);
        const CurlResult upload =
            Trusting({"-F", "operation=create", "-F", "size=" + std::to_string(size), "-F",
                      "file=@" + Server().Scratch("upload"), SecureUrl("localhost", "/api/1.7/folders/f")});
        ASSERT_EQ(upload.status, 200) << upload.errors << upload.body;
        const CurlResult download =
            Trusting({"-H", "Accept: application/octet-stream", SecureUrl("localhost", "/api/1.7/folders/f")});
        EXPECT_EQ(download.exitCode, 0) << download.errors;
        EXPECT_TRUE(download.body == content) << size;
    }
}

TEST_F(Tls, KeepsConnections) {
    const std::string url = SecureUrl("localhost", "/endpoints");
    const std::vector<std::string> authority{"--cacert", Server().AuthorityFile()};
    const CurlResult result =
        RunCurl({"--cacert", Server().AuthorityFile(), url, "--next", "--cacert", Server().AuthorityFile(), url});
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.connections, 1);
}

TEST_F(Tls, RefusesProtocolsThatAreTooOld) {
    EXPECT_NE(Trusting({"--tls-max", "1.1", "--ciphers", "DEFAULT@SECLEVEL=0", SecureUrl("localhost", "/endpoints")})
                  .exitCode,
              0);
    EXPECT_EQ(Trusting({"--tls-max", "1.2", SecureUrl("localhost", "/endpoints")}).status, 200);
    EXPECT_EQ(Trusting({"--tlsv1.3", SecureUrl("localhost", "/endpoints")}).status, 200);
}

TEST_F(Tls, OutlivesClientsThatSpeakSomethingElse) {
    RawConnection plain(Server().HttpsPort());
    ASSERT_TRUE(plain.Send("GET /endpoints HTTP/1.1\r\n\r\n"));
    EXPECT_NE(plain.WaitForEnd(std::chrono::seconds(20)), RawEnd::StillOpen);
    EXPECT_EQ(Trusting({SecureUrl("localhost", "/endpoints")}).status, 200);
}

TEST_F(Tls, UsesAGivenCertificate) {
    const TemporaryFolder folder;
    ASSERT_EQ(Process({APPLIANCE_PROGRAM, "--make-certificate", folder.Path("made")}, "/dev/null", "/dev/null").Wait(),
              0);
    EXPECT_EQ(ReadFile(folder.Path("made/server.key")).substr(0, 27), "-----BEGIN PRIVATE KEY-----");
    StartServer({"--no-sync", "--cert", folder.Path("made/server.pem"), "--key", folder.Path("made/server.key")});
    EXPECT_EQ(RunCurl({"--cacert", folder.Path("made/ca.pem"), SecureUrl("localhost", "/endpoints")}).status, 200);
}

TEST_F(Tls, KeepsItsCertificateOverRestarts) {
    const std::string authority = ReadFile(Server().AuthorityFile());
    Server().KillAndStartAgain();
    EXPECT_EQ(ReadFile(Server().AuthorityFile()), authority);
    EXPECT_EQ(Trusting({SecureUrl("localhost", "/endpoints")}).status, 200);
}

}  // namespace appliance_test
