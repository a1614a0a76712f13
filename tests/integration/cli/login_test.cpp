// quillmark login, and the session that it leaves for the other commands.
#include <sys/stat.h>

#include <tuple>

#include "integration/cli/CliTest.h"
#include "unit/winhttp/RawServer.h"

namespace quillmark::testing {
namespace {

class LoginCommandTest : public CliTest {
protected:
    void SetUp() override { StartServer(); }

    ProcessResult Login(const Arguments& more = {}, const Process::Environment& environment = {},
                        const std::string& input = "") {
        Arguments arguments = {"login", Server().HttpUrl(), "--user", "anna"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return Quillmark(arguments, environment, input);
    }
    void ExpectLoggedIn(const ProcessResult& result) {
        EXPECT_EQ(0, result.exitCode) << result.errors;
        EXPECT_EQ("Logged in to " + Server().HttpUrl() + " as anna.\n", result.output);
        EXPECT_EQ("", result.errors);
        EXPECT_EQ("", OutputOf({"ls"})) << "the session serves the next command";
    }
};

const Process::Environment NO_PASSWORD = {{"QUILLMARK_PASSWORD", ""}};

TEST_F(LoginCommandTest, TakesThePasswordFromTheEnvironment) {
    ExpectLoggedIn(Login());
}

TEST_F(LoginCommandTest, TakesTheFirstLineOfThePasswordFile) {
    ExpectLoggedIn(Login({"--password-file", Write("password", "secret\r\nsecond line\n")}, NO_PASSWORD));
}

TEST_F(LoginCommandTest, PrefersThePasswordFileToTheEnvironment) {
    ExpectLoggedIn(Login({"--password-file", Write("password", "secret")}, {{"QUILLMARK_PASSWORD", "wrong"}}));
}

TEST_F(LoginCommandTest, TakesTheFirstLineOfStandardInput) {
    ExpectLoggedIn(Login({"--password-file", "-"}, NO_PASSWORD, "secret\nmore\n"));
}

TEST_F(LoginCommandTest, NamesThePasswordFileThatIsMissing) {
    const ProcessResult result = Login({"--password-file", "/nonexistent/password"}, NO_PASSWORD);
    EXPECT_EQ(8, result.exitCode);
    EXPECT_EQ(
        "quillmark: cannot read the password file '/nonexistent/password': the local folder does not exist (3) "
        "[ERROR_PATH_NOT_FOUND]. Check the path, or make the folder first.\n",
        result.errors);
}

TEST_F(LoginCommandTest, ReportsAWrongPassword) {
    const ProcessResult result = Login({}, {{"QUILLMARK_PASSWORD", "wrong"}});
    EXPECT_EQ(4, result.exitCode);
    EXPECT_EQ("", result.output);
    EXPECT_EQ("quillmark: cannot log in to " + Server().HttpUrl() +
                  " as anna: the user name or the password is wrong (21010) [SERVER_ERROR_WRONG_PASSWORD]. Check both, "
                  "and the keyboard's layout.\n",
              result.errors);
}

TEST_F(LoginCommandTest, KeepsTheSessionForItsOwnerOnlyAndNoPassword) {
    ExpectLoggedIn(Login());
    struct stat status = {};
    ASSERT_EQ(0, ::stat(SessionFile().c_str(), &status));
    EXPECT_EQ(0600u, status.st_mode & 07777u);
    const std::string session = Read(SessionFile());
    EXPECT_EQ(0u, session.find("quillmark session 1\nserver " + Server().HttpUrl() +
                               "\nuser anna\ndevice quillmark-cli\ntoken "))
        << session;
    EXPECT_EQ(std::string::npos, session.find("secret"));
}

TEST_F(LoginCommandTest, KeepsTheSessionInTheUsersDataFolder) {
    const ProcessResult result =
        Process::Run({ProgramPath("quillmark"), "login", Server().HttpUrl(), "-u", "anna"}, HomeEnvironment());
    EXPECT_EQ(0, result.exitCode) << result.errors;
    EXPECT_NE("", Read(Local("home/.local/share/quillmark/session")));
}

TEST_F(LoginCommandTest, RefusesWhatIsNoServerAddress) {
    const auto errors = [this](const std::string& server) {
        const ProcessResult result = Quillmark({"login", server, "--user", "anna"});
        EXPECT_EQ(2, result.exitCode);
        return result.errors;
    };
    EXPECT_EQ("quillmark: 'localhost' is not a server address: one begins with https:// or http://\n",
              errors("localhost"));
    EXPECT_EQ("quillmark: '65536' is not a port number\n", errors("http://localhost:65536"));
    EXPECT_EQ("quillmark: 'x' is not a port number\n", errors("http://localhost:x"));
}

TEST_F(LoginCommandTest, ReportsThatNothingListens) {
    const std::string url = "http://127.0.0.1:" + std::to_string(test::UnusedPort());
    const ProcessResult result = Quillmark({"login", url, "--user", "anna"});
    EXPECT_EQ(3, result.exitCode);
    EXPECT_EQ("quillmark: cannot log in to " + url +
                  " as anna: nothing answers at this address and port (12029) [ERROR_WINHTTP_CANNOT_CONNECT]. Check "
                  "the address and the port; 'quillmark doctor' looks closer.\n",
              result.errors);
}

TEST_F(LoginCommandTest, ReportsAServerThatIsNotOfThisProduct) {
    const auto login = [this](const std::string& reply) {
        test::RawServer server([&reply](test::Peer& peer) {
            std::ignore = peer.ReadHead();
            peer.Send(reply);
        });
        return Quillmark({"login", "http://127.0.0.1:" + std::to_string(server.Port()), "--user", "anna"});
    };
    EXPECT_EQ(9, login("SSH-2.0-OpenSSH_9.2\r\n").exitCode);
    const ProcessResult page = login("HTTP/1.1 200 OK\r\nContent-Length: 13\r\n\r\n<html></html>");
    EXPECT_EQ(9, page.exitCode);
    EXPECT_NE(std::string::npos, page.errors.find("(19006)")) << page.errors;
}

TEST_F(LoginCommandTest, TakesNothingBehindNameAndPortAndRepeatsNoPassword) {
    const std::string url = Server().HttpUrl();
    for (const std::string rest : {"/files", "/?token=x", "?x", "#x", "//"}) {
        const ProcessResult result = Quillmark({"login", url + rest, "--user", "anna"});
        EXPECT_EQ(2, result.exitCode);
        EXPECT_EQ("quillmark: '" + url + rest + "' is not a server address: nothing follows the name and the port\n",
                  result.errors);
    }
    const ProcessResult user = Quillmark({"login", "https://anna:guess@files.example.com", "--user", "anna"});
    EXPECT_EQ(2, user.exitCode);
    EXPECT_EQ("quillmark: a server address holds no user name; name the user with --user\n", user.errors);
    EXPECT_EQ(0, Quillmark({"login", url + "/", "--user", "anna"}).exitCode);
}

TEST_F(LoginCommandTest, TrustsTheServerOnlyWithItsAuthority) {
    const Arguments login = {"login", Server().HttpsUrl(), "--user", "anna"};
    const ProcessResult untrusted = Quillmark(login);
    EXPECT_EQ(3, untrusted.exitCode);
    EXPECT_EQ("quillmark: cannot log in to " + Server().HttpsUrl() +
                  " as anna: the server's certificate is not trusted (12175) [ERROR_WINHTTP_SECURE_FAILURE]. Name its "
                  "authority with --ca FILE; 'quillmark doctor' looks closer.\n",
              untrusted.errors);
    const ProcessResult trusted =
        Quillmark({"--ca", Server().AuthorityFile(), "login", Server().HttpsUrl(), "--user", "anna"});
    EXPECT_EQ(0, trusted.exitCode) << trusted.errors;
}

TEST_F(LoginCommandTest, KeepsTheAuthorityForTheOtherCommandsAndForALaterLogin) {
    const std::string authority = Write("authority.pem", Read(Server().AuthorityFile()));
    const Arguments login = {"login", Server().HttpsUrl(), "--user", "anna"};
    ASSERT_EQ(0, Quillmark({"--ca", authority, "login", Server().HttpsUrl(), "--user", "anna"}).exitCode);
    EXPECT_NE(std::string::npos, Read(SessionFile()).find("\nauthority " + authority + "\n"));
    OutputOf({"ls"});
    OutputOf({"doctor"});
    EXPECT_NE(std::string::npos, OutputOf({"whoami"}).find("\ntrusts:  " + authority + "\n"));
    EXPECT_NE(std::string::npos, OutputOf({"--json", "whoami"}).find("\"authority\":\"" + authority + "\""));
    EXPECT_EQ(0, Quillmark(login).exitCode);
    OutputOf({"ls"});
    OutputOf({"logout"});
    EXPECT_EQ(3, Quillmark(login).exitCode) << "what was trusted is forgotten";
}

TEST_F(LoginCommandTest, KeepsTheAuthorityFromAnyFolder) {
    Write("authority.pem", Read(Server().AuthorityFile()));
    Arguments login = {"sh", "-c", "cd \"$0\" && exec \"$@\"", Local(".")};
    for (const std::string& word : Command({"--ca", "authority.pem", "login", Server().HttpsUrl(), "--user", "anna"})) {
        login.push_back(word);
    }
    Process process(login, Local("out"), Local("err"), HomeEnvironment());
    ASSERT_EQ(0, process.Wait()) << Read(Local("err"));
    OutputOf({"ls"});
}

TEST_F(LoginCommandTest, NamesTheKeptAuthorityThatIsGone) {
    const std::string authority = Write("authority.pem", Read(Server().AuthorityFile()));
    ASSERT_EQ(0, Quillmark({"--ca", authority, "login", Server().HttpsUrl(), "--user", "anna"}).exitCode);
    std::filesystem::remove(authority);
    const std::string warning = "quillmark: cannot read the certificates '" + authority +
                                "' of the login: the local file does not exist (2) [ERROR_FILE_NOT_FOUND]. Check the "
                                "path. A login with --ca names "
                                "another file.\n";
    const ProcessResult missing = Quillmark({"ls"});
    EXPECT_EQ(3, missing.exitCode);
    EXPECT_EQ(0u, missing.errors.find(warning)) << missing.errors;
    EXPECT_NE(std::string::npos, missing.errors.find("(12175)")) << missing.errors;
    const ProcessResult doctor = Quillmark({"doctor"});
    EXPECT_EQ(3, doctor.exitCode);
    EXPECT_EQ(warning, doctor.errors);
    EXPECT_NE(std::string::npos, doctor.output.find("FAILED  certificate ")) << doctor.output;
    OutputOf({"--ca", Server().AuthorityFile(), "ls"});
    const ProcessResult login =
        Quillmark({"login", Server().HttpsUrl(), "--user", "anna", "--ca", Server().AuthorityFile()});
    EXPECT_EQ(0, login.exitCode);
    EXPECT_EQ("", login.errors);
    OutputOf({"ls"});
}

TEST_F(LoginCommandTest, RefusesAnAuthorityWhoseNameCannotBeKept) {
    for (const std::string name : {"line\nbreak", "bad\xff"}) {
        const std::string authority = Write(name, Read(Server().AuthorityFile()));
        const ProcessResult result = Quillmark({"--ca", authority, "login", Server().HttpsUrl(), "--user", "anna"});
        EXPECT_EQ(8, result.exitCode);
        EXPECT_NE(std::string::npos, result.errors.find("cannot be kept with the login")) << result.errors;
        EXPECT_FALSE(std::filesystem::exists(SessionFile()));
    }
}

TEST_F(LoginCommandTest, WritesAnAddressInOneWay) {
    const std::string url = Server().HttpUrl();
    std::string other = url + "/";
    other.replace(0, 4, "HTTP");
    const ProcessResult login = Quillmark({"login", other, "--user", "anna"});
    EXPECT_EQ("Logged in to " + url + " as anna.\n", login.output);
    EXPECT_NE(std::string::npos, OutputOf({"doctor", other}).find("the server accepts the session of anna"));
    const ProcessResult bare = Quillmark({"login", "http://::1:8080", "--user", "anna"});
    EXPECT_EQ(2, bare.exitCode);
    EXPECT_EQ("quillmark: 'http://::1:8080' is not a server address: an IPv6 address stands in brackets\n",
              bare.errors);
}

TEST_F(LoginCommandTest, TakesNoAuthorityFromAnotherServersLogin) {
    ASSERT_EQ(0,
              Quillmark({"--ca", Server().AuthorityFile(), "login", Server().HttpsUrl(), "--user", "anna"}).exitCode);
    const std::string url = Server().HttpsUrl();
    const std::string other = url.find("localhost") != std::string::npos
                                  ? "https://127.0.0.1" + url.substr(url.rfind(':'))
                                  : "https://localhost" + url.substr(url.rfind(':'));
    const ProcessResult untrusted = Quillmark({"login", other, "--user", "anna"});
    EXPECT_EQ(3, untrusted.exitCode);
    EXPECT_NE(std::string::npos, untrusted.errors.find("(12175)")) << untrusted.errors;
}

TEST_F(LoginCommandTest, AddsTheAuthorityToThoseThatTheUserTrusts) {
    const Process::Environment users = {{"SSL_CERT_FILE", Server().AuthorityFile()}};
    const Appliance other({"--no-sync"});
    const ProcessResult result =
        Quillmark({"login", Server().HttpsUrl(), "--user", "anna", "--ca", other.AuthorityFile()}, users);
    EXPECT_EQ(0, result.exitCode) << result.errors;
}

TEST_F(LoginCommandTest, NamesTheAuthorityFileThatIsNone) {
    const std::string text = Write("authority", "no certificate");
    const ProcessResult noCertificate = Quillmark({"--ca", text, "ls"});
    EXPECT_EQ(8, noCertificate.exitCode);
    EXPECT_EQ("quillmark: '" + text + "' holds no certificate in PEM form\n", noCertificate.errors);
    const ProcessResult missing = Quillmark({"--ca", Local("missing"), "ls"});
    EXPECT_EQ(8, missing.exitCode);
    EXPECT_EQ("quillmark: cannot read the certificates '" + Local("missing") +
                  "': the local file does not exist (2) [ERROR_FILE_NOT_FOUND]. Check the path.\n",
              missing.errors);
}

TEST_F(LoginCommandTest, WritesALogWithoutThePassword) {
    ExpectLoggedIn(Login({"--log", Local("log")}));
    const std::string log = Read(Local("log"));
    EXPECT_NE(std::string::npos, log.find("CNativeHttp::Login"));
    EXPECT_NE(std::string::npos, log.find("user_id=anna"));
    EXPECT_EQ(std::string::npos, log.find("secret"));
}

TEST_F(LoginCommandTest, LogsToStandardErrorOnRequest) {
    const ProcessResult result = Login({"--log", "-"});
    EXPECT_EQ(0, result.exitCode);
    EXPECT_NE(std::string::npos, result.errors.find("CNativeHttp::Login"));
    EXPECT_EQ("Logged in to " + Server().HttpUrl() + " as anna.\n", result.output);
}

TEST_F(LoginCommandTest, NamesTheLogThatCannotBeWritten) {
    const ProcessResult result = Login({"--log", "/nonexistent/log"});
    EXPECT_EQ(8, result.exitCode);
    EXPECT_EQ(0u, result.errors.find("quillmark: cannot open the log '/nonexistent/log': ")) << result.errors;
}

TEST_F(LoginCommandTest, IsAskedForWhereNobodyIsLoggedIn) {
    const ProcessResult result = Quillmark({"ls"});
    EXPECT_EQ(4, result.exitCode);
    EXPECT_EQ("quillmark: nobody is logged in; use 'quillmark login'\n", result.errors);
}

TEST_F(LoginCommandTest, IsAskedForAgainWhenTheSessionHasEnded) {
    ExpectLoggedIn(Login());
    Server().AddFaults({{"method", "GET"}, {"path", "/api/1.7/folders/"}, {"kind", "expire-token"}});
    const ProcessResult result = Quillmark({"ls"}, NO_PASSWORD);
    EXPECT_EQ(4, result.exitCode);
    EXPECT_EQ(
        "quillmark: cannot list /: the session has ended (20006) [SERVER_ERROR_SESSION_TOKEN]. Log in again with "
        "'quillmark login'.\n",
        result.errors);
    EXPECT_EQ(0u, Server().UnusedFaults());
}

TEST_F(LoginCommandTest, IsNotTakenFromAFileThatIsNoSession) {
    Write("home/session", "something else\n");
    const ProcessResult result = Quillmark({"ls"});
    EXPECT_EQ(8, result.exitCode);
    EXPECT_EQ("quillmark: '" + SessionFile() + "' is not a session that 'quillmark login' has kept\n", result.errors);
}

TEST_F(LoginCommandTest, SaysHowToGiveThePasswordWhereThereIsNoTerminal) {
    std::vector<std::string> command = {"setsid", "--wait"};
    const Arguments login = Command({"login", Server().HttpUrl(), "--user", "anna"});
    command.insert(command.end(), login.begin(), login.end());
    Process::Environment environment = HomeEnvironment();
    environment["QUILLMARK_PASSWORD"] = "";
    const ProcessResult result = Process::Run(command, environment);
    EXPECT_EQ(2, result.exitCode);
    EXPECT_EQ("quillmark: no password: there is no terminal to ask on; use --password-file or QUILLMARK_PASSWORD\n",
              result.errors);
}

}  // namespace
}  // namespace quillmark::testing
